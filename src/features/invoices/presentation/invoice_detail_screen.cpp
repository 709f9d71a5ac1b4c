/*
 * Shows one invoice, found by its id in the list of all invoices, with buttons to edit, mail,
 * print, duplicate it or change its status. Watchers copy the language, the invoice, the company
 * and the controller's loading state into members, and each then calls refresh(), which rebuilds
 * what is visible from those members alone. The actions are coroutines that never write these
 * members: a change they make becomes visible when a watched provider delivers it. Because the
 * screen can be destroyed while an action waits, each holds a QPointer to it and checks that
 * before touching the screen again. confirmInvoiceMail is the modal step that mail() waits for
 * before anything is sent.
 */
#include "features/invoices/presentation/invoice_detail_screen.h"

#include "async/task.h"
#include "core/l10n/providers.h"
#include "core/widgets/error_view.h"
#include "core/widgets/page_frame.h"
#include "core/widgets/page_header.h"
#include "features/company/data/providers.h"
#include "features/customers/data/providers.h"
#include "features/invoices/data/providers.h"
#include "features/invoices/presentation/invoice_preview.h"
#include "features/invoices/presentation/invoices_controller.h"
#include "features/invoices/presentation/invoices_screen.h"
#include "features/print/print_dialog_provider.h"
#include "routing/app_router.h"
#include "ui/buttons.h"
#include "ui/flow_layout.h"
#include "ui/icons.h"
#include "ui/sheet.h"
#include "ui/snack_bar.h"
#include "ui/text.h"
#include "ui/theme.h"

#include <QCoro/QCoroSignal>
#include <QHBoxLayout>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The scroll area takes ownership of the frame, which is why the pages are created without a
// parent.
QWidget* scrollingPage(QWidget* content, int maxWidth, QWidget* parent) {
    auto* scroll = makeVerticalScroll(parent);
    scroll->setWidget(new PageFrame(content, maxWidth, 32));
    return scroll;
}

}  // namespace

// The language is read here already, so refresh() has texts whichever callback happens to call it
// first.
InvoiceDetailScreen::InvoiceDetailScreen(state::ProviderContainer& container, QString invoiceId, QWidget* parent)
    : QWidget(parent), watcher_(container), invoiceId_(std::move(invoiceId)), l10n_(container.read(appL10nProvider)),
      customer_(container, [this](const std::optional<Customer>&) { refresh(); }) {
    setObjectName(u"invoiceDetailScreen"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    stack_ = new QStackedWidget(this);
    outer->addWidget(stack_);
    const auto toBook = [this] { watcher_.read(goRouterProvider)->goNamed(u"invoiceMonths"_s); };

    // Not (yet) in the list.
    auto* missing = new QWidget();
    auto* missingColumn = new QVBoxLayout(missing);
    missingColumn->setContentsMargins(0, 0, 0, 0);
    missingTitle_ = new ui::Text(QString(), ui::TextRole::headlineSmall, missing);
    missingHeader_ = new PageHeader({.title = missingTitle_, .onBack = toBook}, missing);
    missingColumn->addWidget(missingHeader_);
    missingText_ = new ui::Text(QString(), ui::TextRole::bodyLarge, missing);
    missingText_->setAlignment(Qt::AlignCenter);
    missingColumn->addSpacing(48);
    missingColumn->addWidget(missingText_);
    missingColumn->addStretch(1);
    // Added first and therefore index 0; the invoice page becomes index 1. showsInvoice() and
    // refresh() rely on these numbers, so the order of the two addWidget calls matters.
    stack_->addWidget(scrollingPage(missing, 1320, stack_));

    // The invoice.
    auto* page = new QWidget();
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    title_ = new ui::Text(QString(), ui::TextRole::headlineSmall, page);
    subtitle_ = new ui::Text(QString(), ui::TextRole::bodyMedium, page);
    subtitle_->setColorRole(ui::ColorRole::onSurfaceVariant);
    // A fixed place in the header for the status pill, which refresh() replaces with a new one
    // each time.
    pillBox_ = new QWidget(page);
    new QHBoxLayout(pillBox_);
    pillBox_->layout()->setContentsMargins(0, 0, 0, 0);
    header_ = new PageHeader({.title = title_,
                              .subtitle = subtitle_,
                              .onBack = toBook,
                              .actions = {pillBox_},
                              .onClose = [this] { watcher_.read(goRouterProvider)->goNamed(u"home"_s); }},
                             page);
    column->addWidget(header_);

    auto* controls = new QWidget(page);
    auto* flow = new ui::FlowLayout(controls, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    edit_ = ui::makeButton(ui::ButtonVariant::filled, QString(), u"edit"_s, 18, controls);
    mail_ = ui::makeButton(ui::ButtonVariant::outlined, QString(), u"mail"_s, 18, controls);
    print_ = ui::makeButton(ui::ButtonVariant::outlined, QString(), u"print"_s, 18, controls);
    markPaid_ = ui::makeButton(ui::ButtonVariant::outlined, QString(), u"check_circle"_s, 18, controls);
    duplicate_ = ui::makeButton(ui::ButtonVariant::outlined, QString(), u"content_copy"_s, 18, controls);
    menu_ = ui::makeIconButton(u"more_horiz"_s, QString(), controls);
    auto* statusMenu = new QMenu(menu_);
    menu_->setMenu(statusMenu);
    menu_->setPopupMode(QToolButton::InstantPopup);
    menu_->setStyleSheet(u"QToolButton::menu-indicator { image: none; width: 0px; }"_s);
    for (QWidget* w : {static_cast<QWidget*>(edit_), static_cast<QWidget*>(mail_), static_cast<QWidget*>(print_),
                       static_cast<QWidget*>(markPaid_), static_cast<QWidget*>(duplicate_),
                       static_cast<QWidget*>(menu_)})
        flow->addWidget(w);
    column->addWidget(controls);
    // Stays empty until refresh() first has an invoice to preview.
    previewBox_ = new QWidget(page);
    previewBox_->setFixedHeight(900);
    new QVBoxLayout(previewBox_);
    previewBox_->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(previewBox_);
    column->addStretch(1);
    stack_->addWidget(scrollingPage(page, 1000, stack_));

    connect(edit_, &QPushButton::clicked, this, [this] {
        watcher_.read(goRouterProvider)->goNamed(u"invoiceEdit"_s, {{u"invoiceId"_s, invoiceId_}});
    });
    connect(mail_, &QPushButton::clicked, this, [this] { async::spawn(mail(), u"mailing the invoice"_s); });
    connect(print_, &QPushButton::clicked, this, [this] { async::spawn(print(), u"printing the invoice"_s); });
    connect(markPaid_, &QPushButton::clicked, this,
            [this] { async::spawn(setStatus(InvoiceStatus::paid), u"marking paid"_s); });
    connect(duplicate_, &QPushButton::clicked, this, [this] { async::spawn(duplicate(), u"duplicating"_s); });
    // Paid is left out of the menu because it has its own button. The status is kept as a number
    // in the action's data, so refresh() can find the right text without relying on the menu's
    // order.
    for (InvoiceStatus s : {InvoiceStatus::draft, InvoiceStatus::sent, InvoiceStatus::cancelled}) {
        QAction* action = statusMenu->addAction(QString());
        action->setData(int(s));
        connect(action, &QAction::triggered, this, [this, s] { async::spawn(setStatus(s), u"status change"_s); });
    }

    watcher_.watch(appL10nProvider, [this](const AppL10n& l10n) {
        l10n_ = l10n;
        refresh();
    });
    watcher_.watch(allInvoicesProvider, [this](const state::AsyncValue<QList<Invoice>>& v) {
        // Cleared before the search, so an invoice that has left the list, or a list without a
        // value, leads to the page for a missing invoice and not to old data.
        invoice_.reset();
        for (const Invoice& inv : v.valueOrNull().value_or(QList<Invoice>{}))
            if (inv.id == invoiceId_) invoice_ = inv;
        // invoice_ must be set before this call, since the customer's callback runs refresh() too.
        // Without an invoice or a customer id it is told to follow nobody.
        customer_.follow(invoice_ ? invoice_->customerId : std::nullopt);
        refresh();
    });
    watcher_.watch(companyStreamProvider, [this](const state::AsyncValue<Company>& v) {
        company_ = v.valueOrNull();
        refresh();
    });
    // busy_ mirrors the controller and is not set by the actions themselves, so there is no flag
    // to reset when an action fails or returns early.
    watcher_.watch(invoicesControllerProvider, [this](const GuardedController::Status& s) {
        busy_ = s.isLoading();
        refresh();
    });
}

InvoiceDetailScreen::~InvoiceDetailScreen() = default;

bool InvoiceDetailScreen::showsInvoice() const { return stack_->currentIndex() == 1; }
// Each page has its own title widget; this reads the one on the visible page.
QString InvoiceDetailScreen::titleText() const { return showsInvoice() ? title_->sourceText() : missingTitle_->sourceText(); }
QString InvoiceDetailScreen::statusText() const { return pill_ ? pill_->label() : QString(); }

// Can run any number of times and in any order of arriving data. It needs only invoice_ to show
// the page; a missing company just keeps mailing and printing disabled.
void InvoiceDetailScreen::refresh() {
    const AppL10n& l = l10n_;
    const QString invoiceWord = l.pick(u"Rechnung"_s, u"Invoice"_s, u"Faturë"_s);
    const QString back = l.pick(u"Zurück"_s, u"Back"_s, u"Prapa"_s);
    if (!invoice_) {
        missingTitle_->setText(invoiceWord);
        missingHeader_->setBackTooltip(back);
        missingText_->setText(l.pick(u"Noch keine Rechnung in diesem Monat."_s, u"No invoice this month yet."_s,
                                     u"Ende asnjë faturë këtë muaj."_s));
        stack_->setCurrentIndex(0);
        // Returns before the invoice page is touched: everything below reads through the optional,
        // which is empty here.
        return;
    }
    const Invoice& inv = *invoice_;
    title_->setText(invoiceWord + u" "_s + inv.number);
    subtitle_->setText(inv.customerName.isEmpty() ? u"—"_s : inv.customerName);
    header_->setBackTooltip(back);
    // The old pill is deleted once control is back in the event loop, so an event it is still
    // handling can finish. The member points to the new pill right away.
    if (pill_) pill_->deleteLater();
    pill_ = new InvoiceStatusPill(l, inv, pillBox_);
    pillBox_->layout()->addWidget(pill_);

    const auto label = [](QPushButton* b, const QString& text) {
        b->setText(text);
        b->setAccessibleName(text);
    };
    label(edit_, l.pick(u"Bearbeiten"_s, u"Edit"_s, u"Ndrysho"_s));
    label(mail_, l.pick(u"E-Mail senden"_s, u"Send by email"_s, u"Dërgo me e-mail"_s));
    label(print_, l.pick(u"Drucken"_s, u"Print"_s, u"Printo"_s));
    label(markPaid_, l.pick(u"Als bezahlt markieren"_s, u"Mark as paid"_s, u"Shëno si të paguar"_s));
    label(duplicate_, l.pick(u"Rechnung duplizieren"_s, u"Duplicate invoice"_s, u"Dyfisho faturën"_s));
    menu_->setToolTip(InvoiceStatusPill::text(l, InvoiceStatus::draft));
    menu_->setAccessibleName(menu_->toolTip());
    for (QAction* action : menu_->menu()->actions())
        action->setText(InvoiceStatusPill::text(l, InvoiceStatus(action->data().toInt())));
    // Both need the company for the PDF. Mailing also goes through the controller and so waits
    // while that is busy; printing does not use it.
    mail_->setEnabled(!busy_ && company_.has_value());
    print_->setEnabled(company_.has_value());
    markPaid_->setVisible(inv.status != InvoiceStatus::paid);
    markPaid_->setEnabled(!busy_);
    duplicate_->setEnabled(!busy_);

    // The preview is created once and then handed the new invoice, so a mere change of the busy
    // state does not build another widget.
    if (!preview_) {
        preview_ = new InvoicePreview(watcher_.container(), inv, previewBox_);
        previewBox_->layout()->addWidget(preview_);
    } else {
        preview_->setInvoice(inv);
    }
    stack_->setCurrentIndex(1);
}

// Hides earlier messages first, so the newest is seen at once.
void InvoiceDetailScreen::showMessage(const QString& text) {
    ui::hideSnackBars(this);
    ui::showSnackBar(this, text);
}

// The PDF is a local of the coroutine and so stays alive across the wait. Printing bypasses the
// controller, so its errors arrive here as exceptions and not as a controller status. The customer
// may be absent.
QCoro::Task<void> InvoiceDetailScreen::print() {
    if (!invoice_ || !company_) co_return;
    QPointer<InvoiceDetailScreen> self = this;
    auto& c = watcher_.container();
    const DocumentPdf pdf = invoicePdf(l10n_, *company_, customer_.customer(), *invoice_);
    auto dialog = c.read(printDialogProvider);
    try {
        auto printing = pdf.printIt(this, *dialog);
        co_await std::move(printing);
    } catch (...) {
        // l10n_ belongs to the screen too, so it may be read only after self has been checked.
        if (self) showMessage(l10n_.somethingWentWrong() + u" — "_s + errorText(std::current_exception()));
    }
}

QCoro::Task<void> InvoiceDetailScreen::duplicate() {
    if (!invoice_) co_return;
    QPointer<InvoiceDetailScreen> self = this;
    auto& c = watcher_.container();
    // The number is taken for the current year, not for the year of the invoice being copied:
    // duplicating one from last December in January gives a number of the new year.
    const QString number = c.read(nextInvoiceNumberProvider(QDate::currentDate().year()));
    auto duplicating = c.read(invoicesControllerProvider.notifier()).duplicate(*invoice_, number);
    const std::optional<Invoice> copy = co_await std::move(duplicating);
    // Once the screen is gone, neither a message nor the jump to the editor follows, even if the
    // copy was made.
    if (!self) co_return;
    if (!copy) {
        // The page stays as it was; the generic text says why nothing happened.
        const GuardedController::Status status = c.read(invoicesControllerProvider);
        showMessage(l10n_.somethingWentWrong() + (status.hasError() ? u" — "_s + errorText(status.error()) : QString()));
        co_return;
    }
    c.read(goRouterProvider)->goNamed(u"invoiceEdit"_s, {{u"invoiceId"_s, copy->id}});
}

// Success is silent. invoice_ keeps its old status here, and the pill changes when the invoice
// list delivers the new one.
QCoro::Task<void> InvoiceDetailScreen::setStatus(InvoiceStatus status) {
    if (!invoice_) co_return;
    QPointer<InvoiceDetailScreen> self = this;
    auto& c = watcher_.container();
    auto updating = c.read(invoicesControllerProvider.notifier()).updateStatus(*invoice_, status);
    const bool saved = co_await std::move(updating);
    if (!self || saved) co_return;
    // The result is just a yes or no; the reason for a failure is read from the controller's
    // status afterwards.
    const GuardedController::Status s = c.read(invoicesControllerProvider);
    showMessage(l10n_.somethingWentWrong() + (s.hasError() ? u" — "_s + errorText(s.error()) : QString()));
}

QCoro::Task<void> InvoiceDetailScreen::mail() {
    if (!invoice_ || !company_) co_return;
    QPointer<InvoiceDetailScreen> self = this;
    auto& c = watcher_.container();
    // Copies are taken before the first wait, because the watchers may replace the members while
    // the user is still reading the preview. What is confirmed, attached and named in the subject
    // is thus the same invoice.
    const AppL10n l = l10n_;
    const Invoice invoice = *invoice_;
    const Company company = *company_;
    const std::optional<Customer> customer = customer_.customer();
    // An address of nothing but spaces counts as none, as does a missing customer; both end with a
    // message before the sheet opens.
    const QString address = customer ? customer->email.trimmed() : QString();
    if (address.isEmpty()) {
        showMessage(l.pick(u"Für diesen Kunden ist keine E-Mail hinterlegt."_s, u"This customer has no email address."_s,
                           u"Ky klient nuk ka e-mail."_s));
        co_return;
    }
    auto asking = confirmInvoiceMail(c, this, invoice, address);
    const bool confirmed = co_await std::move(asking);
    // Cancelling ends without a message. The screen may also have been destroyed while the sheet
    // was open, in which case nothing is sent even after a yes.
    if (!confirmed || !self) co_return;
    const DocumentPdf pdf = invoicePdf(l, company, customer, invoice);
    const QString subject = l.pick(u"Rechnung "_s, u"Invoice "_s, u"Fatura "_s) + invoice.number;
    const QString message =
        l.pick(u"Guten Tag,"_s, u"Hello,"_s, u"Përshëndetje,"_s) + u"\n\n"_s +
        l.pick(u"anbei erhalten Sie die Rechnung "_s + invoice.number + u". Vielen Dank für Ihren Auftrag."_s,
               u"please find invoice "_s + invoice.number + u" attached. Thank you for your business."_s,
               u"bashkëngjitur gjeni faturën "_s + invoice.number + u". Faleminderit për bashkëpunimin."_s);
    auto sending = c.read(invoicesControllerProvider.notifier()).sendByEmail(invoice, message, pdf, subject);
    const bool sent = co_await std::move(sending);
    if (!self) co_return;
    if (sent) {
        QString text = l.pick(u"Rechnung gesendet"_s, u"Invoice sent"_s, u"Fatura u dërgua"_s);
        // The copy is mentioned only if the company has an address for it; otherwise the message
        // ends after the first part.
        if (!company.copyAddress().isEmpty())
            text += u" · "_s + l.pick(u"Kopie an "_s, u"Copy to "_s, u"Kopje te "_s) + company.copyAddress();
        showMessage(text);
        co_return;
    }
    const GuardedController::Status s = c.read(invoicesControllerProvider);
    showMessage(l.somethingWentWrong() + (s.hasError() ? u" — "_s + errorText(s.error()) : QString()));
}

// The invoice and the address come by value, so they live in the coroutine and do not depend on
// the caller's variables. The container and the anchor are used only before the wait.
QCoro::Task<bool> confirmInvoiceMail(state::ProviderContainer& container, QWidget* anchor, Invoice invoice,
                                     QString address) {
    const AppL10n l = container.read(appL10nProvider);
    QPointer<ui::ModalSheet> sheet = new ui::ModalSheet(anchor, true);
    sheet->setObjectName(u"invoiceSendPreview"_s);
    QWidget* panel = sheet->panel();
    // At least 92 percent of the window's height: 920 for a window of 1000. The preview has the
    // stretch in this column and takes up the room left by the other rows.
    panel->setMinimumHeight(int(anchor->window()->height() * 0.92));
    auto* content = sheet->contentLayout();
    content->setSpacing(12);
    content->addWidget(new ui::Text(l.pick(u"Vor dem Senden prüfen"_s, u"Check before sending"_s,
                                           u"Kontrollo para dërgimit"_s),
                                    ui::TextRole::titleLarge, panel));
    auto* to = new QHBoxLayout();
    to->addWidget(new ui::IconView(u"alternate_email"_s, 18, ui::ColorRole::onSurfaceVariant, panel));
    to->addWidget(new ui::Text(address, ui::TextRole::bodyMedium, panel), 1);
    content->addLayout(to);
    content->addWidget(new InvoicePdfPreview(container, invoice, panel), 1);
    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(12);
    auto* cancel = ui::makeButton(ui::ButtonVariant::outlined, l.pick(u"Abbrechen"_s, u"Cancel"_s, u"Anulo"_s), {}, 18,
                                  panel);
    auto* send = ui::makeButton(ui::ButtonVariant::filled, l.pick(u"Jetzt senden"_s, u"Send now"_s, u"Dërgo tani"_s),
                                u"mail"_s, 18, panel);
    send->setObjectName(u"sendNow"_s);
    buttons->addWidget(cancel, 1);
    buttons->addWidget(send, 1);
    content->addLayout(buttons);
    // The sheet is the connection's context, so the connection ends with it. The lambda holds a
    // QPointer and not an owner, so it does not keep the sheet alive.
    QObject::connect(cancel, &QPushButton::clicked, sheet.data(), [sheet] { if (sheet) sheet->reject(); });
    QObject::connect(send, &QPushButton::clicked, sheet.data(), [sheet] { if (sheet) sheet->accept(); });
    sheet->open();
    const int result = co_await qCoro(sheet.data(), &ui::ModalSheet::finished);
    // Only the result 1 is a yes. Any other way of finishing the sheet, the cancel button among
    // them, means the mail is not sent.
    co_return result == 1;
}
