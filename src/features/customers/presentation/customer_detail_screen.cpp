/*
 * Shows one customer with figures, contact facts and their latest invoices and quotes, or a notice
 * page when there is no such customer. Four watchers store the language, the customer, the
 * invoices and the offers in members, and each then calls rebuild(), which composes the page from
 * those members alone. A stacked widget holds the notice at index 0 and the customer at index 1,
 * and that index also tells which page is shown. Taps and buttons leave the screen through the
 * router.
 */
#include "features/customers/presentation/customer_detail_screen.h"

#include "async/event_loop.h"
#include "core/l10n/providers.h"
#include "core/theme/app_theme.h"
#include "core/utils/date_format.h"
#include "core/utils/money_format.h"
#include "core/widgets/app_card.h"
#include "core/widgets/app_pill.h"
#include "core/widgets/page_frame.h"
#include "core/widgets/page_header.h"
#include "features/customers/data/providers.h"
#include "features/invoices/data/providers.h"
#include "features/invoices/presentation/invoices_screen.h"
#include "features/offers/data/providers.h"
#include "routing/app_router.h"
#include "ui/buttons.h"
#include "ui/flow_layout.h"
#include "ui/text.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The scroll area takes ownership of the frame given to setWidget(), which is why the frame is
// created without a parent.
QWidget* scrolling(QWidget* content, QWidget* parent) {
    auto* scroll = makeVerticalScroll(parent);
    scroll->setWidget(new PageFrame(content, 1000, 32));
    return scroll;
}

}  // namespace

// Open counts only sent invoices, total everything that isn't cancelled. With 100 sent, 200 in
// another status that isn't cancelled, and 50 cancelled, the result is {100, 300}.
std::pair<double, double> CustomerDetailScreen::sums(const QList<Invoice>& invoices) {
    double open = 0, total = 0;
    for (const Invoice& inv : invoices) {
        if (inv.status == InvoiceStatus::sent) open += inv.gross();
        if (inv.status != InvoiceStatus::cancelled) total += inv.gross();
    }
    return {open, total};
}

// The widgets are built first and the watchers registered last, because each watcher calls
// rebuild(), which uses both pages, the column and the stack.
CustomerDetailScreen::CustomerDetailScreen(state::ProviderContainer& container, QString customerId, QWidget* parent)
    : QWidget(parent), watcher_(container), customerId_(std::move(customerId)), l10n_(container.read(appL10nProvider)) {
    setObjectName(u"customerDetailScreen"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    stack_ = new QStackedWidget(this);
    outer->addWidget(stack_);
    // The router is looked up when the user goes back, not while the screen is being built.
    const auto toList = [this] { watcher_.read(goRouterProvider)->goNamed(u"customers"_s); };

    auto* missing = new QWidget();
    auto* missingColumn = new QVBoxLayout(missing);
    missingColumn->setContentsMargins(0, 0, 0, 0);
    // The texts of this page start empty; rebuild() fills them in the current language.
    missingTitle_ = new ui::Text(QString(), ui::TextRole::headlineSmall, missing);
    missingHeader_ = new PageHeader({.title = missingTitle_, .onBack = toList}, missing);
    missingColumn->addWidget(missingHeader_);
    missingText_ = new ui::Text(QString(), ui::TextRole::bodyLarge, missing);
    missingText_->setAlignment(Qt::AlignCenter);
    missingColumn->addSpacing(48);
    missingColumn->addWidget(missingText_);
    missingColumn->addStretch(1);
    // The order of the two addWidget calls on the stack fixes the indices that rebuild() and
    // showsCustomer() rely on: this page is 0, the customer page 1.
    stack_->addWidget(scrolling(missing, stack_));

    content_ = new QWidget();
    // Kept as a member because rebuild() empties and refills this column, while the scroll area
    // and its frame stay in place.
    column_ = new QVBoxLayout(content_);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(14);
    stack_->addWidget(scrolling(content_, stack_));

    watcher_.watch(appL10nProvider, [this](const AppL10n& l10n) {
        l10n_ = l10n;
        rebuild();
    });
    // The id stays the same for the life of the screen; an edit of the customer arrives here as a
    // new value, and a removal as none.
    watcher_.watch(customerByIdProvider(customerId_), [this](const std::optional<Customer>& customer) {
        customer_ = customer;
        rebuild();
    });
    watcher_.watch(allInvoicesProvider, [this](const state::AsyncValue<QList<Invoice>>& v) {
        // A state without a value, such as loading, leaves the last list in place, so the cards
        // and figures don't vanish meanwhile.
        if (auto list = v.valueOrNull()) invoices_ = *list;
        rebuild();
    });
    // Offers follow the same rule as invoices: the last list stays until a new one arrives.
    watcher_.watch(allOffersProvider, [this](const state::AsyncValue<QList<Offer>>& v) {
        if (auto list = v.valueOrNull()) offers_ = *list;
        rebuild();
    });
}

bool CustomerDetailScreen::showsCustomer() const { return stack_->currentIndex() == 1; }
// Off the customer page this is the title of the notice page, as last set by rebuild().
QString CustomerDetailScreen::titleText() const {
    return showsCustomer() && customer_ ? customer_->displayName() : missingTitle_->sourceText();
}

// Everything on the page comes from the three watched values; it is laid
// anew (a handful of cards) whenever one of them changes.
void CustomerDetailScreen::rebuild() {
    const AppL10n& l = l10n_;
    const QString back = l.pick(u"Zurück"_s, u"Back"_s, u"Prapa"_s);
    // This also covers the time before the customer list has arrived, since the provider yields no
    // customer then. The return must come before anything below dereferences customer_.
    if (!customer_) {
        missingTitle_->setText(l.pick(u"Kunden"_s, u"Customers"_s, u"Klientët"_s));
        missingHeader_->setBackTooltip(back);
        missingText_->setText(l.pick(u"Noch keine Kunden."_s, u"No customers yet."_s, u"Ende asnjë klient."_s));
        stack_->setCurrentIndex(0);
        return;
    }
    // Spacings and stretches are layout items without a widget, hence the check. Deleting an item
    // doesn't delete its widget, and the widget goes through deleteLater() because rebuild() may
    // run while one of the old widgets is still handling an event.
    while (QLayoutItem* item = column_->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    // These lists record what the page shows. The card lists hold pointers to widgets just
    // scheduled for deletion, so they must be emptied before new cards are added.
    figures_.clear();
    facts_.clear();
    quoteTitles_.clear();
    note_.clear();
    invoiceCards_.clear();
    quoteCards_.clear();

    const Customer& cu = *customer_;
    // The watched lists cover all customers, so this customer's invoices and offers are filtered
    // out by id into local lists.
    QList<Invoice> invoices;
    for (const Invoice& inv : invoices_)
        if (inv.customerId == customerId_) invoices.append(inv);
    // Newest first, so that the cards below can simply take the first four; invoices of the same
    // date keep the order of the watched list.
    std::stable_sort(invoices.begin(), invoices.end(), [](const Invoice& a, const Invoice& b) { return a.date > b.date; });
    QList<Offer> offers;
    for (const Offer& o : offers_)
        if (o.customerId == customerId_) offers.append(o);
    std::stable_sort(offers.begin(), offers.end(), [](const Offer& a, const Offer& b) { return a.date > b.date; });
    // Summed over all invoices of the customer, not only those that get a card.
    const auto [open, total] = sums(invoices);
    const ui::TextTheme& tt = ui::Theme::of().textTheme;
    // `c` refers to the container itself, so the handlers that capture it by reference stay valid
    // after rebuild() returns, for as long as the container lives.
    auto& c = watcher_.container();

    // Header.
    auto* title = new ui::Text(cu.displayName(), ui::TextRole::headlineSmall);
    auto* subtitle = new ui::Text(cu.kind == CustomerKind::person ? u"Person"_s
                                                                  : l.pick(u"Organisation"_s, u"Organisation"_s,
                                                                           u"Organizatë"_s),
                                  ui::TextRole::bodyMedium);
    subtitle->setColorRole(ui::ColorRole::onSurfaceVariant);
    auto* edit = ui::makeButton(ui::ButtonVariant::outlined, l.pick(u"Bearbeiten"_s, u"Edit"_s, u"Ndrysho"_s),
                                u"edit"_s);
    edit->setObjectName(u"editCustomer"_s);
    auto* newInvoice = ui::makeButton(ui::ButtonVariant::filled,
                                      l.pick(u"Neue Rechnung"_s, u"New invoice"_s, u"Faturë e re"_s), u"add"_s);
    newInvoice->setObjectName(u"newInvoiceForCustomer"_s);
    // Copied into the click handler, which then doesn't need to reach into the screen's members.
    const QString id = customerId_;
    connect(edit, &QPushButton::clicked, this,
            [&c, id] { c.read(goRouterProvider)->goNamed(u"customerEdit"_s, {{u"customerId"_s, id}}); });
    connect(newInvoice, &QPushButton::clicked, this, [&c] { c.read(goRouterProvider)->goNamed(u"invoiceNew"_s); });
    auto* header = new PageHeader({.title = title,
                                   .subtitle = subtitle,
                                   .onBack = [&c] { c.read(goRouterProvider)->goNamed(u"customers"_s); },
                                   .backTooltip = back,
                                   .actions = {edit, newInvoice}});
    column_->addWidget(header);

    // Figures.
    auto* figures = new QWidget();
    auto* figureRow = new QHBoxLayout(figures);
    figureRow->setContentsMargins(0, 0, 0, 0);
    figureRow->setSpacing(12);
    // Adds one figure card and records it as "label|value", for example "Rechnungen|3". Each card
    // gets stretch 1, so the four share the width by equal factors. Only amounts of money use the
    // monospaced font.
    const auto figure = [&](const QString& label, const QString& value, bool money) {
        auto* box = new QWidget();
        auto* cell = new QVBoxLayout(box);
        cell->setContentsMargins(0, 0, 0, 0);
        cell->setSpacing(2);
        auto* caption = new ui::Text(label, ui::TextRole::bodySmall, box);
        caption->setColorRole(ui::ColorRole::onSurfaceVariant);
        auto* figureText = new ui::Text(value, ui::TextRole::titleLarge, box);
        if (money) figureText->setFont(MonoTextStyle::monoStrong(tt).withSize(17).font());
        cell->addWidget(caption);
        cell->addWidget(figureText);
        figureRow->addWidget(new AppCard({.child = box}), 1);
        figures_ << label + u"|"_s + value;
    };
    figure(l.pick(u"Offen"_s, u"Open"_s, u"Hapur"_s), formatPrice(l, open), true);
    figure(l.pick(u"Gesamt"_s, u"Total"_s, u"Gjithsej"_s), formatPrice(l, total), true);
    // The count includes cancelled invoices, which the total beside it leaves out.
    figure(l.pick(u"Rechnungen"_s, u"Invoices"_s, u"Faturat"_s), QString::number(invoices.size()), false);
    figure(l.pick(u"Angebote"_s, u"Quotes"_s, u"Ofertat"_s), QString::number(offers.size()), false);
    column_->addWidget(figures);

    // Contact.
    auto* contact = new QWidget();
    auto* contactColumn = new QVBoxLayout(contact);
    contactColumn->setContentsMargins(0, 0, 0, 0);
    contactColumn->setSpacing(12);
    auto* factsBox = new QWidget(contact);
    auto* flow = new ui::FlowLayout(factsBox, 24, 12);
    flow->setContentsMargins(0, 0, 0, 0);
    // Adds one labelled fact, or nothing when the value is blank. The record holds the label in
    // capitals, as the caption shows it: "Telefon" is recorded as "TELEFON|" followed by the
    // value.
    const auto fact = [&](const QString& label, const QString& value) {
        if (value.trimmed().isEmpty()) return;
        auto* box = new QWidget(factsBox);
        auto* cell = new QVBoxLayout(box);
        cell->setContentsMargins(0, 0, 0, 0);
        cell->setSpacing(2);
        auto* caption = new ui::Text(label, ui::TextRole::labelSmall, box);
        caption->setUpperCase(true);
        caption->setColorRole(ui::ColorRole::onSurfaceVariant);
        // The spacing is set on a copy of the caption's font, so it takes effect only through
        // setFont().
        QFont spaced = caption->font();
        spaced.setLetterSpacing(QFont::AbsoluteSpacing, 0.7);
        caption->setFont(spaced);
        cell->addWidget(caption);
        cell->addWidget(new ui::Text(value, ui::TextRole::bodyMedium, box));
        flow->addWidget(box);
        facts_ << label.toUpper() + u"|"_s + value;
    };
    fact(l.pick(u"Ansprechpartner"_s, u"Contact person"_s, u"Personi i kontaktit"_s), cu.contactPerson);
    fact(l.pick(u"E-Mail"_s, u"Email"_s, u"Email"_s), cu.email);
    fact(l.pick(u"Telefon"_s, u"Phone"_s, u"Telefoni"_s), cu.phone);
    // Without any address line the join gives "", which fact() skips like any other blank value.
    fact(l.pick(u"Anschrift"_s, u"Address"_s, u"Adresa"_s), cu.addressLines().join(u", "_s));
    fact(l.pick(u"UID-Nummer"_s, u"VAT ID"_s, u"Numri i TVSH-së"_s), cu.vatId);
    fact(l.pick(u"Kundennummer"_s, u"Customer number"_s, u"Numri i klientit"_s), cu.customerNumber);
    // Can only be decided after all the fact() calls, since each of them may have skipped its
    // value.
    if (facts_.isEmpty()) {
        const QString nothing = l.pick(u"Noch nichts erfasst."_s, u"Nothing recorded yet."_s, u"Ende asgjë e regjistruar."_s);
        // The box is already a child of `contact` but in no layout; left alone it would stay there
        // as an empty, unplaced widget.
        factsBox->deleteLater();
        auto* text = new ui::Text(nothing, ui::TextRole::bodySmall, contact);
        text->setColorRole(ui::ColorRole::onSurfaceVariant);
        contactColumn->addWidget(text);
        // The notice is recorded without a "|", unlike a real fact.
        facts_ << nothing;
    } else {
        contactColumn->addWidget(factsBox);
        if (!cu.note.trimmed().isEmpty()) {
            note_ = cu.note;
            // Left alignment keeps the pill at its own width instead of stretching it across the
            // card.
            contactColumn->addWidget(new AppPill({.label = cu.note, .icon = u"sticky_note_2"_s}, contact), 0,
                                     Qt::AlignLeft);
        }
    }
    column_->addWidget(new AppCard({.child = contact}));

    // Adds a section title to the column; it is called only for sections that have entries, so no
    // heading stands alone.
    const auto heading = [&](const QString& text) {
        auto* h = new ui::Text(text, ui::TextRole::titleMedium);
        column_->addSpacing(4);
        column_->addWidget(h);
    };
    if (!invoices.isEmpty()) {
        heading(l.pick(u"Rechnungen"_s, u"Invoices"_s, u"Faturat"_s));
        // At most four cards: with six invoices the newest four are listed, while the figure above
        // still says 6.
        for (int i = 0; i < std::min<qsizetype>(4, invoices.size()); ++i) {
            const Invoice& inv = invoices[i];
            auto* body = new QWidget();
            auto* row = new QHBoxLayout(body);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(12);
            auto* number = new ui::Text(inv.number, ui::TextRole::bodyMedium, body);
            number->setFont(MonoTextStyle::mono(tt).withSize(13).withWeight(600).font());
            // A fixed width lines up the dates of all the cards; a longer number is elided.
            number->setFixedWidth(96);
            number->setElide(true);
            row->addWidget(number);
            // The stretch lets the date take the spare width, which pushes the status and the
            // amount to the right edge.
            row->addWidget(new ui::Text(formatShortDate(l, inv.date), ui::TextRole::bodySmall, body), 1);
            row->addWidget(new InvoiceStatusPill(l, inv, body));
            auto* amount = new ui::Text(formatPrice(l, inv.gross()), ui::TextRole::bodyMedium, body);
            amount->setFont(MonoTextStyle::mono(tt).withSize(14).withWeight(600).font());
            row->addWidget(amount);
            // Copied because `inv` refers into the local list, which is gone by the time the card
            // is tapped.
            const QString invoiceId = inv.id;
            auto* card = new AppCard({.child = body, .insets = {16, 12, 16, 12}, .onTap = [&c, invoiceId] {
                                          c.read(goRouterProvider)->goNamed(u"invoiceDetail"_s, {{u"invoiceId"_s, invoiceId}});
                                      }});
            column_->addWidget(card);
            invoiceCards_ << card;
        }
    }
    if (!offers.isEmpty()) {
        const QString quotesWord = l.pick(u"Angebote"_s, u"Quotes"_s, u"Ofertat"_s);
        heading(quotesWord);
        for (int i = 0; i < std::min<qsizetype>(4, offers.size()); ++i) {
            const Offer& o = offers[i];
            auto* body = new QWidget();
            auto* row = new QHBoxLayout(body);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(12);
            // An offer without a title shows the word for quotes, so its card never has an empty
            // label; quoteTitles_ records this shown text.
            const QString shownTitle = o.title.isEmpty() ? quotesWord : o.title;
            auto* titleText = new ui::Text(shownTitle, ui::TextRole::bodyMedium, body);
            titleText->setElide(true);
            // The title takes the spare width and is elided when it doesn't fit, which leaves room
            // for date and amount.
            row->addWidget(titleText, 1);
            row->addWidget(new ui::Text(formatShortDate(l, o.date), ui::TextRole::bodySmall, body));
            auto* amount = new ui::Text(formatPrice(l, o.price), ui::TextRole::bodyMedium, body);
            amount->setFont(MonoTextStyle::mono(tt).withSize(14).withWeight(600).font());
            row->addWidget(amount);
            // Copied for the same reason as the invoice id: the local list of offers ends with
            // rebuild().
            const QString offerId = o.id;
            auto* card = new AppCard({.child = body, .insets = {16, 12, 16, 12}, .onTap = [&c, offerId] {
                                          c.read(goRouterProvider)->goNamed(u"offerEdit"_s, {{u"offerId"_s, offerId}});
                                      }});
            column_->addWidget(card);
            quoteCards_ << card;
            quoteTitles_ << shownTitle;
        }
    }
    // Takes up the spare height so that the cards stay at the top of a tall window; the next
    // rebuild removes it with the other items.
    column_->addStretch(1);
    // Switched only once the column is filled, so the customer page comes into view complete.
    stack_->setCurrentIndex(1);
}
