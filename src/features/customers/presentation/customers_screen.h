#pragma once

#include "core/widgets/app_card.h"
#include "core/widgets/lazy_rows.h"
#include "core/widgets/list_page.h"
#include "features/customers/domain/customer.h"
#include "state/container.h"

#include <QHash>
#include <QWidget>

#include <functional>

class AppL10n;
class EmptyState;
class PageHeader;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class QVBoxLayout;
namespace ui {
class Text;
}

namespace customers_screen_detail {
class CustomerRow;
}

// The firm's customers ("/customers"): a search, one row per customer in
// list order, and the way to a new customer.
class CustomersScreen : public ListScreen {
    Q_OBJECT
public:
    using Row = customers_screen_detail::CustomerRow;

    explicit CustomersScreen(state::ProviderContainer& container, QWidget* parent = nullptr);

    // The rows that exist (those near the view), in list order.
    QList<Row*> rows() const;
    // The customers listed (the search applied).
    int listedCount() const;
    // Scrolls the row of listed customer `index` into view.
    Row* revealRow(int index);

private:
    void render();
    void retext(const AppL10n& l10n);

    state::Watcher watcher_;
    LazyRows<Row, Customer>* rows_ = nullptr;
    QList<Customer> customers_;
    QString query_;
};

namespace customers_screen_detail {

// One customer of the list: avatar with the name's first letter, the name,
// a line of contact facts and a menu to edit or delete. A tap elsewhere
// opens the customer's page.
class CustomerRow : public AppCard {
    Q_OBJECT
public:
    struct Handlers {
        std::function<void(const Customer&)> onOpen;
        std::function<void(const Customer&)> onEdit;
        std::function<void(const Customer&)> onDelete;
    };
    explicit CustomerRow(Handlers handlers, QWidget* parent = nullptr);

    void setCustomer(const Customer& customer);
    void retext(const AppL10n& l10n);
    const Customer& customer() const { return customer_; }

    QString avatarLetter() const;
    ui::Text* nameText() const { return name_; }
    ui::Text* detailText() const { return detail_; }
    QToolButton* menuButton() const { return menuButton_; }
    QMenu* menu() const;

    // The first user-perceived character of the name in capitals, "?" when empty.
    static QString initialOf(const QString& name);
    // Person name (for a company with a person), e-mail and city, joined by " · ".
    static QString detailLine(const Customer& customer);

private:
    Handlers handlers_;
    Customer customer_;
    QWidget* avatar_;
    ui::Text* name_;
    ui::Text* detail_;
    QToolButton* menuButton_;
    QAction* edit_;
    QAction* delete_;
};

}  // namespace customers_screen_detail
