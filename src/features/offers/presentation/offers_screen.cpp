/*
 * Shows the quotes of a period as cards with a count and a sum, and deletes one from its card's
 * menu. The watched provider fills all_; a change of the list, the period or the search text ends
 * in refresh, which builds an OfferBook from the three and feeds the pills and the rows. A card is
 * drawn once from its own copy of a quote, and shownKey tells whether that drawing still holds.
 * Texts come in through retext, which also keeps the language for later refreshes and new cards.
 */
#include "features/offers/presentation/offers_screen.h"

#include "async/task.h"
#include "core/l10n/providers.h"
#include "core/theme/app_theme.h"
#include "core/utils/date_format.h"
#include "core/utils/money_format.h"
#include "core/widgets/app_card.h"
#include "core/widgets/app_pill.h"
#include "core/widgets/card_row.h"
#include "core/widgets/empty_state.h"
#include "core/widgets/list_page.h"
#include "core/widgets/period_picker.h"
#include "core/widgets/row_menu.h"
#include "core/widgets/watched_list.h"
#include "features/entries/presentation/photo_grid.h"
#include "features/offers/data/providers.h"
#include "features/offers/presentation/offers_controller.h"
#include "routing/app_router.h"
#include "ui/buttons.h"
#include "core/widgets/error_view.h"
#include "ui/dialog.h"
#include "ui/snack_bar.h"
#include "ui/flow_layout.h"
#include "ui/icons.h"
#include "ui/text.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

OfferBook OfferBook::of(const QList<Offer>& all, Period period, const QString& search, QDate today) {
    OfferBook book;
    // A search of only spaces becomes empty here and so filters nothing.
    const QString wanted = search.trimmed().toLower();
    for (const Offer& o : all) {
        if (!contains(period, o.date, today)) continue;
        // Title and customer are joined by a space before the search, so "bad huber" finds the
        // title "Neues Bad" of customer "Huber". Both sides are lowercased, which makes case
        // irrelevant.
        if (!wanted.isEmpty() && !(o.title + u' ' + o.customerName).toLower().contains(wanted)) continue;
        book.offers.append(o);
    }
    // Stable, so quotes of the same day keep the order they have in the given list and don't swap
    // places between refreshes.
    std::stable_sort(book.offers.begin(), book.offers.end(), [](const Offer& a, const Offer& b) { return a.date > b.date; });
    // Adds up only the quotes kept above, so the sum fits the cards and not the whole store.
    for (const Offer& o : book.offers) book.sum += o.total();
    return book;
}

// ------------------------------------------------------------------ card

QString OffersScreen::Card::shownKey(const Offer& o, const AppL10n& l10n) {
    // Whatever the card draws has to be part of this key; a field drawn but left out here would
    // leave an outdated card standing. Quantities and unit prices count only through the total,
    // taken to two decimals, and the locale is in because dates, prices and menu texts depend on
    // it.
    QStringList parts{o.title, o.customerName, o.number, o.date.toString(Qt::ISODate), QString::number(o.total(), 'f', 2),
                      l10n.localeName()};
    for (const OfferPosition& p : o.positions) parts << p.title << p.description;
    for (const Attachment& a : o.photos) parts << a.id;
    // The control character keeps neighbouring fields apart: "ab" and "c" give another key than
    // "a" and "bc", which a plain join would make equal.
    return parts.join(u'\x1f');
}

// Everything is laid out here and there is no method to update it, so a changed quote needs a new
// card.
OffersScreen::Card::Card(OffersScreen* screen, state::ProviderContainer& container, const AppL10n& l,
                         const Offer& offer)
    : CardRow(QBoxLayout::TopToBottom, 8, screen), offer_(offer) {
    const ui::TextTheme& tt = ui::Theme::of().textTheme;
    QWidget* body = this->body();
    QBoxLayout* column = bodyLayout();

    auto* top = new QHBoxLayout();
    top->setSpacing(12);
    auto* day = new ui::Text(QString::number(offer.date.day()), ui::TextRole::titleMedium, body);
    day->setAlignment(Qt::AlignCenter);
    day->setFixedSize(40, 40);
    day->setStyleSheet(u"background: palette(alternate-base); border-radius: 10px;"_s);
    top->addWidget(day);
    // The first of title, customer and weekday that has something to show, so the heading is
    // filled even for a quote with neither title nor customer.
    heading_ = !offer.title.isEmpty() ? offer.title : !offer.customerName.isEmpty() ? offer.customerName : weekdayName(l, offer.date);
    QStringList detail;
    if (!offer.number.isEmpty()) detail << offer.number;
    detail << formatShortDate(l, offer.date);
    // The customer joins the detail line only when the title took the heading; otherwise the name
    // would show twice. Title "Bad", number "7" and customer "Huber" give "7 · date · Huber";
    // without the title, "Huber" is the heading and the detail is "7 · date".
    if (!offer.customerName.isEmpty() && !offer.title.isEmpty()) detail << offer.customerName;
    detail_ = detail.join(u" · "_s);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(0);
    auto* headingText = new ui::Text(heading_, ui::TextRole::titleSmall, body);
    headingText->setElide(true);
    auto* detailText = new ui::Text(detail_, ui::TextRole::bodySmall, body);
    detailText->setColorRole(ui::ColorRole::onSurfaceVariant);
    texts->addWidget(headingText);
    texts->addWidget(detailText);
    top->addLayout(texts, 1);
    auto* total = new ui::Text(formatPrice(l, offer.total()), ui::TextRole::bodyMedium, body);
    total->setFont(MonoTextStyle::monoStrong(tt).font());
    top->addWidget(total);
    QToolButton* menuButton = makeRowMenuButton(body, l.pick(u"Menü"_s, u"Menu"_s, u"Menyja"_s));
    QMenu* menu = menuButton->menu();
    // The handlers below keep this pointer, so the container has to outlive the card.
    auto* c = &container;
    const QString id = offer.id;
    connect(menu->addAction(l.pick(u"Angebot bearbeiten"_s, u"Edit quote"_s, u"Ndrysho ofertën"_s)), &QAction::triggered,
            this, [c, id] { c->read(goRouterProvider)->goNamed(u"offerEdit"_s, {{u"offerId"_s, id}}); });
    // Turns null when the screen is destroyed, which the delete handler checks before it calls
    // into it.
    QPointer<OffersScreen> owner = screen;
    connect(menu->addAction(l.pick(u"Angebot löschen"_s, u"Delete quote"_s, u"Fshi ofertën"_s)), &QAction::triggered,
            this, [owner, offer] {
                // A click handler can't await, so the coroutine is spawned. It gets its own copy
                // of the quote and doesn't depend on this card staying alive.
                if (owner) async::spawn(owner->confirmDelete(offer), u"deleting a quote"_s);
            });
    top->addWidget(menuButton);
    column->addLayout(top);

    // Skipped when there are no positions, since an empty widget would still take up spacing in
    // the column.
    if (!offer.positions.isEmpty()) {
        auto* pills = new QWidget(body);
        auto* flow = new ui::FlowLayout(pills, 6, 6);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const OfferPosition& p : offer.positions) flow->addWidget(new AppPill({.label = p.title, .icon = u"check"_s}, pills));
        column->addWidget(pills);
    }
    for (const OfferPosition& p : offer.positions)
        if (!p.description.trimmed().isEmpty()) {
            auto* line = new ui::Text(p.title + u": "_s + p.description, ui::TextRole::bodySmall, body);
            line->setWordWrap(true);
            line->setColorRole(ui::ColorRole::onSurfaceVariant);
            column->addWidget(line);
        }
    if (!offer.photos.isEmpty()) column->addWidget(new PhotoGrid(container, {.photos = offer.photos, .tileSize = 64}, body));

    AppCard* card = placeCard({.onTap = [c, id] {
        c->read(goRouterProvider)->goNamed(u"offerDetail"_s, {{u"offerId"_s, id}});
    }});
    card->setAccessibleName(heading_);
}

// ------------------------------------------------------------------ screen

OffersScreen::OffersScreen(state::ProviderContainer& container, QWidget* parent)
    : ListScreen(parent), watcher_(container), l10n_(container.read(appL10nProvider)) {
    setObjectName(u"offersScreen"_s);

    count_ = new AppPill({});
    sum_ = new AppPill({.icon = u"euro"_s, .tone = PillTone::success, .mono = true});
    // The callback stores the new period first, because refresh takes no arguments and reads the
    // member.
    period_ = new PeriodPicker(container, periodValue_, [this](Period p) {
        periodValue_ = p;
        refresh();
    });
    cards_ = new LazyRows<Card, Offer>({.make =
                                            [this](const Offer& o, QWidget* parent) {
                                                // The card takes the screen in its constructor for
                                                // the delete action; setParent then moves it under
                                                // the widget the row list supplies.
                                                auto* card = new Card(this, watcher_.container(), l10n_, o);
                                                card->setParent(parent);
                                                return card;
                                            },
                                        .spacing = 12});
    // Takes the pills, the picker and the rows by pointer, so they have to exist by now. The
    // wording is left out here and set in retext.
    setPage({.frame = ListPage::Frame::body,
             .titleWraps = false,
             .subtitleRole = ui::TextRole::bodySmall,
             .besideSubtitle = {count_, sum_},
             .action = {.icon = u"add"_s,
                        .name = u"newOffer"_s,
                        .onClick = [this] { watcher_.read(goRouterProvider)->goNamed(u"offerNew"_s); }},
             .search = ListPage::Search{.name = u"offerSearch"_s,
                                        .onChange =
                                            [this](const QString& t) {
                                                searchText_ = t;
                                                refresh();
                                            }},
             .controls = {period_, ListPage::searchSlot},
             .rows = cards_,
             .empty = ListPage::Empty{.icon = u"description"_s},
             .bottomPadding = 0});

    // Comes last because its callbacks use the pills, rows and page made above.
    watchList(watcher_, allOffersProvider, all_, [this](const AppL10n& l10n) { retext(l10n); }, [this] { refresh(); });
}

QString OffersScreen::countText() const { return count_->label(); }
// isHidden looks at the pill's own flag. isVisible would also be false while the screen itself
// isn't shown, and the sum would then read as empty.
QString OffersScreen::sumText() const { return sum_->isHidden() ? QString() : sum_->label(); }
QList<OffersScreen::Card*> OffersScreen::cards() const { return cards_->rows(); }

void OffersScreen::refresh() {
    const OfferBook book = OfferBook::of(all_, periodValue_, searchText_);
    count_->setLabel(l10n_.count(book.offers.size(), {u"{n} Angebot"_s, u"{n} Angebote"_s},
                                 {u"{n} quote"_s, u"{n} quotes"_s}, {u"{n} ofertë"_s, u"{n} oferta"_s}));
    // A sum of zero hides the pill, as with no matches or only unpriced quotes; the label is set
    // all the same.
    sum_->setVisible(book.sum > 0);
    sum_->setLabel(formatPrice(l10n_, book.sum));

    // The unfiltered size goes along, so an empty store can be told from a filter that matches
    // nothing.
    showItems(cards_, book.offers, all_.size(), [this](const Offer& o) { return Card::shownKey(o, l10n_); });
}

void OffersScreen::retext(const AppL10n& l) {
    // Kept because refresh and the card factory read the language from this member. The count and
    // sum labels are not touched here; refresh writes them.
    l10n_ = l;
    page_->setTexts(l, {.title = l.pick(u"Angebote"_s, u"Quotes"_s, u"Ofertat"_s),
                        .subtitle = l.pick(u"Positionen, Preise und Fotos"_s, u"Positions, prices and photos"_s,
                                           u"Pozicionet, çmimet dhe fotot"_s),
                        .action = l.pick(u"Neues Angebot"_s, u"New quote"_s, u"Ofertë e re"_s),
                        .search = l.pick(u"Angebot suchen"_s, u"Search quote"_s, u"Kërko ofertë"_s),
                        .noneYet = l.pick(u"Für diesen Monat gibt es noch kein Angebot."_s,
                                          u"No quote for this month yet."_s, u"Ende asnjë ofertë për këtë muaj."_s)});
}

// Takes the quote by value, so the coroutine owns it across both waits.
QCoro::Task<void> OffersScreen::confirmDelete(Offer offer) {
    // The screen can be destroyed during either wait, so this is tested after each one before a
    // member is touched.
    QPointer<OffersScreen> self = this;
    // A copy, so the dialog and a later error message use the same language even if it is switched
    // in between.
    const AppL10n l = l10n_;
    const QString word = l.pick(u"Angebot löschen"_s, u"Delete quote"_s, u"Fshi ofertën"_s);
    auto asking = ui::confirm(this, {.title = word,
                                     .message = offer.title.isEmpty() ? word : offer.title,
                                     .cancelLabel = l.pick(u"Abbrechen"_s, u"Cancel"_s, u"Anulo"_s),
                                     .confirmLabel = l.pick(u"Löschen"_s, u"Delete"_s, u"Fshi"_s),
                                     .danger = true});
    const bool yes = co_await std::move(asking);
    if (!yes || !self) co_return;
    auto& c = watcher_.container();
    auto removing = c.read(offersControllerProvider.notifier()).remove(offer.id);
    const bool removed = co_await std::move(removing);
    // Success needs no work here: the cards follow all_, which changes only through the watched
    // provider.
    if (!self || removed) co_return;
    // The quote stays; say so rather than look done.
    const GuardedController::Status s = c.read(offersControllerProvider);
    ui::showSnackBar(this, l.somethingWentWrong() +
                               (s.hasError() ? u" — "_s + errorText(s.error()) : QString()));
}
