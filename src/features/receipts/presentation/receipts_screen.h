#pragma once

#include "core/widgets/app_card.h"
#include "core/widgets/lazy_rows.h"
#include "core/widgets/list_page.h"
#include "core/widgets/period.h"
#include "features/receipts/domain/receipt.h"
#include "state/container.h"
#include "ui/theme_data.h"

#include <QHash>
#include <QWidget>

#include <functional>

class AppL10n;
class AppPill;
class EmptyState;
class PageHeader;
class PeriodPicker;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;
namespace ui {
class IconView;
class Text;
}  // namespace ui

namespace receipts_screen_detail {

// One figure of the sums card: a small label over an amount in the strong
// monospace style, in the error colour below zero, else in the accent
// colour when emphasised, else in the text colour.
class SumFigure : public QWidget {
    Q_OBJECT
public:
    SumFigure(bool emphasised, QWidget* parent = nullptr);
    void setFigure(const QString& label, double amount, const AppL10n& l10n);

    QString label() const;
    QString amountText() const;
    ui::ColorRole amountColor() const { return color_; }

private:
    void restyle();

    bool emphasised_;
    ui::ColorRole color_;
    ui::Text* label_;
    ui::Text* amount_;
};

// One receipt of the list: direction avatar, title, date and supplier, a
// photo count, the signed amount and a menu with edit and delete. Tapping
// the card edits the receipt.
class ReceiptRow : public AppCard {
    Q_OBJECT
public:
    struct Handlers {
        std::function<void(const Receipt&)> onEdit;
        std::function<void(const Receipt&)> onDelete;
    };
    explicit ReceiptRow(Handlers handlers, QWidget* parent = nullptr);

    void setReceipt(const Receipt& receipt, const AppL10n& l10n);
    const Receipt& receipt() const { return receipt_; }

    QString titleText() const;
    QString detailText() const;
    QString amountText() const;
    ui::ColorRole amountColor() const;
    // The photo pill; hidden without photos.
    AppPill* photoPill() const { return photos_; }
    QToolButton* menuButton() const { return menu_; }
    QString avatarIcon() const;

private:
    Handlers handlers_;
    Receipt receipt_;
    QWidget* avatar_;
    ui::Text* title_;
    ui::Text* detail_;
    AppPill* photos_;
    ui::Text* amount_;
    QToolButton* menu_;
    QString editText_;
    QString deleteText_;
};

}  // namespace receipts_screen_detail

// The firm's book of receipts ("/receipts"): the receipts of a period,
// searchable, newest first, with the sums of expenses and income and their
// balance.
class ReceiptsScreen : public ListScreen {
    Q_OBJECT
public:
    using Row = receipts_screen_detail::ReceiptRow;
    using Sum = receipts_screen_detail::SumFigure;

    explicit ReceiptsScreen(state::ProviderContainer& container, QWidget* parent = nullptr);

    QString subtitle() const;
    PeriodPicker* periodPicker() const { return period_; }
    Sum* expensesSum() const { return expenses_; }
    Sum* incomeSum() const { return income_; }
    Sum* balanceSum() const { return balance_; }
    // The rows that exist (those near the view), in list order.
    QList<Row*> rows() const;
    // The receipts listed (period and search applied).
    int listedCount() const;
    // Scrolls the row of listed receipt `index` into view.
    Row* revealRow(int index);

private:
    void render();
    void retext(const AppL10n& l10n);
    void openEditor(const Receipt& receipt);

    state::Watcher watcher_;
    PeriodPicker* period_ = nullptr;
    Sum* expenses_ = nullptr;
    Sum* income_ = nullptr;
    Sum* balance_ = nullptr;
    LazyRows<Row, Receipt>* rows_ = nullptr;

    QList<Receipt> receipts_;
    Period periodValue_ = Period::thisMonth;
    QString query_;
};
