#pragma once

#include "core/l10n/app_l10n.h"
#include "features/company/domain/company.h"
#include "features/customers/data/customer_watch.h"
#include "features/invoices/domain/invoice.h"
#include "state/container.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <optional>

class InvoicePreview;
class InvoiceStatusPill;
class PageHeader;
class QPushButton;
class QStackedWidget;
class QToolButton;
namespace ui {
class Text;
}

// One invoice's page ("/invoices/:invoiceId"): its status, its printed page,
// and what happens next: edit, mail after a look at the PDF, print, mark
// paid, set another status, duplicate into a new draft. It follows the
// watched invoice; an id not in the list shows the not-found text.
class InvoiceDetailScreen : public QWidget {
    Q_OBJECT
public:
    InvoiceDetailScreen(state::ProviderContainer& container, QString invoiceId, QWidget* parent = nullptr);
    ~InvoiceDetailScreen() override;

    bool showsInvoice() const;
    QString titleText() const;
    QString statusText() const;
    QPushButton* editButton() const { return edit_; }
    QPushButton* mailButton() const { return mail_; }
    QPushButton* printButton() const { return print_; }
    QPushButton* markPaidButton() const { return markPaid_; }
    QPushButton* duplicateButton() const { return duplicate_; }
    QToolButton* statusMenuButton() const { return menu_; }
    InvoicePreview* preview() const { return preview_; }

    // What the controls do (tests await them).
    QCoro::Task<void> mail();
    QCoro::Task<void> print();
    QCoro::Task<void> duplicate();
    QCoro::Task<void> setStatus(InvoiceStatus status);

private:
    void refresh();
    void showMessage(const QString& text);

    state::Watcher watcher_;
    QString invoiceId_;
    AppL10n l10n_;
    std::optional<Invoice> invoice_;
    std::optional<Company> company_;
    CustomerWatch customer_;
    bool busy_ = false;

    QStackedWidget* stack_;
    ui::Text* missingTitle_;
    ui::Text* missingText_;
    PageHeader* missingHeader_;
    ui::Text* title_;
    ui::Text* subtitle_;
    PageHeader* header_;
    QWidget* pillBox_;
    InvoiceStatusPill* pill_ = nullptr;
    QPushButton* edit_;
    QPushButton* mail_;
    QPushButton* print_;
    QPushButton* markPaid_;
    QPushButton* duplicate_;
    QToolButton* menu_;
    InvoicePreview* preview_ = nullptr;
    QWidget* previewBox_;
};

// The check before mailing: the recipient and the invoice's PDF; true when
// "Send now" was pressed.
QCoro::Task<bool> confirmInvoiceMail(state::ProviderContainer& container, QWidget* anchor, Invoice invoice,
                                     QString address);
