/*
 * Shows one quote as a printable page and lets the user edit, mail or print it. The screen keeps
 * copies of the latest quote, company, language and busy state; each watcher updates its copy and
 * calls refresh(), which redraws everything from them. The quote is picked by id out of the full
 * list, and its customer is followed separately. Paper, print and mail build the document from the
 * same data, and it needs both a quote and a company.
 */
#include "features/offers/presentation/offer_detail_screen.h"

#include "async/task.h"
#include "core/l10n/providers.h"
#include "core/utils/money_format.h"
#include "core/utils/number_format.h"
#include "core/widgets/error_view.h"
#include "core/widgets/page_frame.h"
#include "core/widgets/page_header.h"
#include "features/company/data/providers.h"
#include "features/customers/data/providers.h"
#include "features/offers/data/providers.h"
#include "features/offers/presentation/offers_controller.h"
#include "features/print/document_builders.h"
#include "features/print/document_paper.h"
#include "features/print/print_dialog_provider.h"
#include "routing/app_router.h"
#include "ui/buttons.h"
#include "ui/flow_layout.h"
#include "ui/progress.h"
#include "ui/snack_bar.h"
#include "ui/text.h"

#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

}  // namespace

// Builds the widgets without texts, since refresh() sets them in the current language. The
// watchers are registered last because their callbacks end in refresh(), which touches the widgets
// built before.
OfferDetailScreen::OfferDetailScreen(state::ProviderContainer& container, QString offerId, QWidget* parent)
    : QWidget(parent), watcher_(container), offerId_(std::move(offerId)), l10n_(container.read(appL10nProvider)),
      customer_(container, [this](const std::optional<Customer>&) { refresh(); }) {
    setObjectName(u"offerDetailScreen"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    stack_ = new QStackedWidget(this);
    outer->addWidget(stack_);

    // The order in which pages are added matters: refresh() selects them by index, 0 for loading,
    // 1 for missing and 2 for the quote.
    auto* loading = new QWidget(stack_);
    auto* loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(new ui::CircularProgress(36, 3, loading), 0, Qt::AlignCenter);
    stack_->addWidget(loading);
    missing_ = new ui::Text(QString(), ui::TextRole::bodyLarge, stack_);
    missing_->setAlignment(Qt::AlignCenter);
    missing_->setWordWrap(true);
    stack_->addWidget(missing_);

    auto* page = new QWidget();
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    title_ = new ui::Text(QString(), ui::TextRole::headlineSmall, page);
    subtitle_ = new ui::Text(QString(), ui::TextRole::bodyMedium, page);
    subtitle_->setColorRole(ui::ColorRole::onSurfaceVariant);
    auto& c = container;
    // The callbacks refer to the container itself and not to the screen, so the container must
    // outlive the header.
    header_ = new PageHeader({.title = title_,
                              .subtitle = subtitle_,
                              .onBack = [&c] { c.read(goRouterProvider)->goNamed(u"offerMonths"_s); },
                              .onClose = [&c] { c.read(goRouterProvider)->goNamed(u"home"_s); }},
                             page);
    column->addWidget(header_);
    auto* buttons = new QWidget(page);
    auto* flow = new ui::FlowLayout(buttons, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    edit_ = ui::makeButton(ui::ButtonVariant::filled, QString(), u"edit"_s, 18, buttons);
    mail_ = ui::makeButton(ui::ButtonVariant::outlined, QString(), u"mail"_s, 18, buttons);
    print_ = ui::makeButton(ui::ButtonVariant::outlined, QString(), u"print"_s, 18, buttons);
    close_ = ui::makeButton(ui::ButtonVariant::outlined, QString(), u"close"_s, 18, buttons);
    for (QPushButton* b : {edit_, mail_, print_, close_}) flow->addWidget(b);
    column->addWidget(buttons);
    paper_ = new DocumentPaper(page);
    column->addWidget(paper_);
    column->addStretch(1);
    auto* scroll = makeVerticalScroll(stack_);
    // The scroll area takes ownership of the frame set here.
    scroll->setWidget(new PageFrame(page, 1000, 32));
    stack_->addWidget(scroll);

    connect(edit_, &QPushButton::clicked, this,
            [this] { watcher_.read(goRouterProvider)->goNamed(u"offerEdit"_s, {{u"offerId"_s, offerId_}}); });
    connect(close_, &QPushButton::clicked, this,
            [this] { watcher_.read(goRouterProvider)->goNamed(u"offerMonths"_s); });
    // A click handler cannot await, so the coroutine is spawned as a task of its own; the text
    // names it.
    connect(mail_, &QPushButton::clicked, this, [this] { async::spawn(mail(), u"mailing the quote"_s); });
    connect(print_, &QPushButton::clicked, this, [this] { async::spawn(print(), u"printing the quote"_s); });

    watcher_.watch(appL10nProvider, [this](const AppL10n& l10n) {
        l10n_ = l10n;
        refresh();
    });
    watcher_.watch(allOffersProvider, [this](const state::AsyncValue<QList<Offer>>& v) {
        // A loading or failed state without a value changes nothing, so a quote already on screen
        // stays there.
        if (!v.hasValue()) return;
        listLoaded_ = true;
        // Cleared before the search, so a quote that has left the list switches the screen to the
        // missing page.
        offer_.reset();
        const QList<Offer> list = v.valueOrNull().value_or(QList<Offer>{});
        for (const Offer& o : list)
            if (o.id == offerId_) offer_ = o;
        // Set before refresh() so that the redraw asks for the right customer; a missing quote, or
        // one without a customer, follows none. When the customer's data changes, the callback
        // given in the constructor redraws.
        customer_.follow(offer_ ? offer_->customerId : std::nullopt);
        refresh();
    });
    watcher_.watch(companyStreamProvider, [this](const state::AsyncValue<Company>& v) {
        // Unlike the quote, the company is dropped when there is no value, which hides the paper
        // and disables mail and print.
        company_ = v.valueOrNull();
        refresh();
    });
    watcher_.watch(offersControllerProvider, [this](const GuardedController::Status& s) {
        busy_ = s.isLoading();
        refresh();
    });
}

// `listLoaded_` is tested first because `offer_` is also empty before the first list arrives;
// without it the screen would open on the missing page.
OfferDetailScreen::Shown OfferDetailScreen::shown() const {
    return !listLoaded_ ? Shown::loading : offer_ ? Shown::quote : Shown::missing;
}
QString OfferDetailScreen::titleText() const { return title_->sourceText(); }
QString OfferDetailScreen::missingText() const { return missing_->sourceText(); }

std::optional<DocumentPdf> OfferDetailScreen::documentPdf() const {
    // An empty result tells print() and mail() to stop without doing anything.
    if (!offer_ || !company_) return std::nullopt;
    // The formatters below capture this copy by value, so the finished document does not depend on
    // the screen or on a later change of language.
    const AppL10n l = l10n_;
    return DocumentPdf{.document = offerDocument(l, *offer_, customer_.customer(), company_->invoiceFooter),
                       .company = *company_,
                       .customer = customer_.customer(),
                       .columns = documentColumns(l),
                       .fileName = u"angebot-"_s + offer_->number + u".pdf"_s,
                       .formatMoney = [l](double v) { return formatPrice(l, v); },
                       .formatNumber = [l](double v) { return formatDecimal(l, v); }};
}

// Can be called at any time and as often as needed, as it sets everything anew from the stored
// state. The loading and missing cases return before the quote is read.
void OfferDetailScreen::refresh() {
    const AppL10n& l = l10n_;
    switch (shown()) {
    case Shown::loading: stack_->setCurrentIndex(0); return;
    case Shown::missing:
        missing_->setText(l.pick(u"Für diesen Monat gibt es noch kein Angebot."_s, u"No quote for this month yet."_s,
                                 u"Ende asnjë ofertë për këtë muaj."_s));
        stack_->setCurrentIndex(1);
        return;
    case Shown::quote: break;
    }
    // Valid here because Shown::quote is returned only when `offer_` is set.
    const Offer& o = *offer_;
    title_->setText(l.pick(u"Angebot"_s, u"Quote"_s, u"Ofertë"_s) + u" "_s + o.number);
    subtitle_->setText(o.customerName.isEmpty() ? u"—"_s : o.customerName);
    header_->setBackTooltip(l.pick(u"Zurück"_s, u"Back"_s, u"Prapa"_s));
    // Keeps the name read out by screen readers equal to the visible text.
    const auto label = [](QPushButton* b, const QString& text) {
        b->setText(text);
        b->setAccessibleName(text);
    };
    label(edit_, l.pick(u"Bearbeiten"_s, u"Edit"_s, u"Ndrysho"_s));
    label(mail_, l.pick(u"E-Mail senden"_s, u"Send by email"_s, u"Dërgo me e-mail"_s));
    label(print_, l.pick(u"Drucken"_s, u"Print"_s, u"Printo"_s));
    label(close_, l.pick(u"Schließen"_s, u"Close"_s, u"Mbyll"_s));
    // Mail goes through the controller, so it is disabled while that is busy; printing does not,
    // and needs only the company.
    mail_->setEnabled(!busy_ && company_.has_value());
    print_->setEnabled(company_.has_value());
    paper_->setVisible(company_.has_value());
    // Uses the same document and columns as documentPdf(), so the paper matches what is printed or
    // mailed.
    if (company_)
        paper_->setContent(offerDocument(l, o, customer_.customer(), company_->invoiceFooter), *company_, customer_.customer(),
                           documentColumns(l), l);
    stack_->setCurrentIndex(2);
}

void OfferDetailScreen::showMessage(const QString& text) {
    // Removes a message still showing, so the new one replaces it.
    ui::hideSnackBars(this);
    ui::showSnackBar(this, text);
}

QCoro::Task<void> OfferDetailScreen::print() {
    // The document lives in the coroutine's frame, so list updates during printing do not alter
    // it.
    const std::optional<DocumentPdf> pdf = documentPdf();
    if (!pdf) co_return;
    // Turns null if the screen is destroyed during the await; members may be used afterwards only
    // once it has been checked.
    QPointer<OfferDetailScreen> self = this;
    auto dialog = watcher_.read(printDialogProvider);
    try {
        auto printing = pdf->printIt(this, *dialog);
        co_await std::move(printing);
    } catch (...) {
        // Only a failure is reported, and only if the screen still exists.
        if (self) showMessage(l10n_.somethingWentWrong() + u" — "_s + errorText(std::current_exception()));
    }
}

QCoro::Task<void> OfferDetailScreen::mail() {
    const std::optional<DocumentPdf> pdf = documentPdf();
    if (!pdf) co_return;
    QPointer<OfferDetailScreen> self = this;
    auto& c = watcher_.container();
    const AppL10n l = l10n_;
    // Copies, because the watchers may reset or replace the members while the mail is being sent.
    const Offer offer = *offer_;
    const Company company = *company_;
    // No customer, no address and an address of blanks all end up empty here and stop before the
    // controller is called.
    const QString to = customer_.customer() ? customer_.customer()->email.trimmed() : QString();
    if (to.isEmpty()) {
        showMessage(l.pick(u"Für diesen Kunden ist keine E-Mail hinterlegt."_s, u"This customer has no email address."_s,
                           u"Ky klient nuk ka e-mail."_s));
        co_return;
    }
    const QString subject = l.pick(u"Angebot "_s, u"Quote "_s, u"Oferta "_s) + offer.number;
    const QString message =
        l.pick(u"Guten Tag,"_s, u"Hello,"_s, u"Përshëndetje,"_s) + u"\n\n"_s +
        l.pick(u"anbei erhalten Sie unser Angebot "_s + offer.number + u". Für Fragen stehen wir gerne zur Verfügung."_s,
               u"please find our quote "_s + offer.number + u" attached. We are happy to answer any questions."_s,
               u"bashkëngjitur gjeni ofertën tonë "_s + offer.number + u". Për pyetje jemi në dispozicion."_s);
    auto sending = c.read(offersControllerProvider.notifier()).sendByMail(message, offer, *pdf, subject, to);
    // The result only says whether it worked; the cause of a failure is read from the controller's
    // status further down.
    const bool sent = co_await std::move(sending);
    // The user may have left the screen while the mail was on its way; then no message is shown.
    if (!self) co_return;
    if (sent) {
        QString text = l.pick(u"Angebot gesendet"_s, u"Quote sent"_s, u"Oferta u dërgua"_s);
        // The copy is mentioned only when the company has an address for it; otherwise the text is
        // just "Quote sent".
        if (!company.copyAddress().isEmpty())
            text += u" · "_s + l.pick(u"Kopie an "_s, u"Copy to "_s, u"Kopje te "_s) + company.copyAddress();
        showMessage(text);
        co_return;
    }
    // Read after the attempt to get its error. If the status holds none, the general message
    // stands alone.
    const GuardedController::Status s = c.read(offersControllerProvider);
    showMessage(l.somethingWentWrong() + (s.hasError() ? u" — "_s + errorText(s.error()) : QString()));
}
