/*
 * Shows the stored measurement sheets as a list of cards, narrowed to a chosen period, with pills
 * for their number and total area. The list provider fills sheets_, and render() derives the
 * filtered order, the pills and the cards from it. A new list, a new period and a new language all
 * end in render(). Opening a card goes through the router by sheet id, while deleting runs as a
 * coroutine that asks first and then calls the measures controller.
 */
#include "features/measures/presentation/measure_sheets_screen.h"

#include "async/task.h"
#include "core/l10n/providers.h"
#include "core/widgets/app_pill.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/empty_state.h"
#include "core/widgets/list_page.h"
#include "core/widgets/page_header.h"
#include "core/widgets/period_picker.h"
#include "core/widgets/row_menu.h"
#include "features/measures/data/providers.h"
#include "features/measures/presentation/measures_controller.h"
#include "routing/app_router.h"
#include "ui/buttons.h"
#include "ui/flow_layout.h"
#include "ui/icons.h"
#include "ui/snack_bar.h"
#include "ui/text.h"
#include "ui/theme.h"

#include <QAction>
#include <QDate>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Doubles as the name a card shows for a sheet that has none.
QString newCalculation(const AppL10n& l) { return l.pick(u"Neue Berechnung"_s, u"New calculation"_s, u"Llogaritje e re"_s); }
QString deleteCalculation(const AppL10n& l) {
    return l.pick(u"Berechnung löschen"_s, u"Delete calculation"_s, u"Fshi llogaritjen"_s);
}

// Hands over nothing but the id, so the route's screen has to find the sheet itself.
void openSheet(state::ProviderContainer& c, const QString& id) {
    c.read(goRouterProvider)->goNamed(u"measureEdit"_s, {{u"sheetId"_s, id}});
}

// The rounded square with the set-square icon.
class SheetIcon final : public QWidget {
public:
    explicit SheetIcon(QWidget* parent) : QWidget(parent) {
        setFixedSize(44, 44);
        // The colours are read from the theme at paint time, so a repaint is enough to follow a
        // theme change.
        ui::onThemeChanged(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ui::ColorScheme& s = ui::Theme::of().colorScheme;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(s.secondaryContainer);
        p.drawRoundedRect(QRectF(rect()), 12, 12);
        ui::paintSymbol(p, QRectF(rect()), u"square_foot"_s, s.onSecondaryContainer, 22);
    }
};

}  // namespace

namespace measure_sheets_detail {

// Builds the card without content: texts and pill labels stay blank until setSheet() runs, which
// has to happen before the card is shown or opened. The callbacks read sheet_ when they fire, so a
// card that was given a newer sheet passes on that one and not the one it started with.
SheetCard::SheetCard(std::function<void(const MeasureSheet&)> onOpen,
                     std::function<void(const MeasureSheet&)> onDelete, QWidget* parent)
    : AppCard({.insets = {16, 14, 8, 14}}, parent) {
    setObjectName(u"sheetCard"_s);
    auto* body = new QWidget(this);
    contentLayout()->addWidget(body);
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    row->addWidget(new SheetIcon(body), 0, Qt::AlignVCenter);

    auto* middle = new QVBoxLayout;
    middle->setSpacing(8);
    name_ = new ui::Text({}, ui::TextRole::titleMedium, body);
    name_->setObjectName(u"sheetName"_s);
    name_->setElide(true);
    middle->addWidget(name_);
    auto* pills = new QWidget(body);
    auto* flow = new ui::FlowLayout(pills, 6, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    total_ = new AppPill({.icon = u"square_foot"_s, .tone = PillTone::success, .mono = true}, pills);
    surfaces_ = new AppPill({}, pills);
    photos_ = new AppPill({.icon = u"photo_camera"_s}, pills);
    flow->addWidget(total_);
    flow->addWidget(surfaces_);
    flow->addWidget(photos_);
    middle->addWidget(pills);
    row->addLayout(middle, 1);

    menuButton_ = makeRowMenuButton(body);
    menuButton_->setObjectName(u"sheetMenu"_s);
    // Both entries get their text in setSheet(), where the language is known.
    edit_ = menu()->addAction(QString());
    delete_ = menu()->addAction(QString());
    row->addWidget(menuButton_, 0, Qt::AlignVCenter);

    // Queued: opening the editor replaces this page, card and menu included.
    connect(edit_, &QAction::triggered, this, [this, onOpen] { onOpen(sheet_); }, Qt::QueuedConnection);
    // The card is the receiver, so a queued call still pending when the card is destroyed is
    // dropped by Qt and does not reach a dead sheet_.
    connect(delete_, &QAction::triggered, this, [this, onDelete] { onDelete(sheet_); }, Qt::QueuedConnection);
    setOnTap([this, onOpen] { onOpen(sheet_); });
}

// Serves new and reused cards alike, so it has to set whatever depends on the sheet or the
// language. Anything left out here would keep the previous sheet's value or the previous language.
void SheetCard::setSheet(const MeasureSheet& sheet, const AppL10n& l) {
    sheet_ = sheet;
    name_->setText(sheet.name.isEmpty() ? newCalculation(l) : sheet.name);
    total_->setLabel(numberText(sheet.totalArea()) + u" m²"_s);
    // Counts the sheet's items: three of them read "3× Area" in English, with the noun unchanged
    // for any number.
    surfaces_->setLabel(QString::number(sheet.items.size()) + u"× "_s + l.pick(u"Fläche"_s, u"Area"_s, u"Sipërfaqja"_s));
    photos_->setLabel(QString::number(sheet.photos.size()));
    // Hidden at zero photos, which also takes the pill out of pillLabels().
    photos_->setVisible(!sheet.photos.isEmpty());
    photos_->setAccessibleName(l.pick(u"Fotos"_s, u"Photos"_s, u"Foto"_s) + u": "_s + QString::number(sheet.photos.size()));
    edit_->setText(l.pick(u"Berechnung bearbeiten"_s, u"Edit calculation"_s, u"Ndrysho llogaritjen"_s));
    delete_->setText(deleteCalculation(l));
    nameMoreButton(menuButton_, l);
    // The delete entry in the error colour.
    menu()->setStyleSheet(u"QMenu::item:last { color: %1; }"_s.arg(ui::Theme::of().colorScheme.error.name()));
}

QMenu* SheetCard::menu() const { return menuButton_->menu(); }

QStringList SheetCard::pillLabels() const {
    QStringList out;
    // isHidden() reports a pill that was hidden explicitly. isVisible() would also be false while
    // the card's window is not shown yet, and the list would come out empty then.
    for (AppPill* p : {total_, surfaces_, photos_})
        if (!p->isHidden()) out << p->label();
    return out;
}

}  // namespace measure_sheets_detail

using measure_sheets_detail::SheetCard;

QString MeasureSheetsScreen::sumText(double sum) {
    return QString::number(round2(sum), 'f', 2) + u" m²"_s;
}

// The pills, picker and rows have to exist before setPage() takes them, and the watches come last
// because retext() and render() write to the page and these widgets.
MeasureSheetsScreen::MeasureSheetsScreen(state::ProviderContainer& container, QWidget* parent)
    : ListScreen(parent), watcher_(container) {
    setObjectName(u"measureSheetsScreen"_s);
    ui::markSurface(this);
    setAutoFillBackground(true);

    countPill_ = new AppPill({});
    countPill_->setObjectName(u"sheetCount"_s);
    sumPill_ = new AppPill({.icon = u"square_foot"_s, .tone = PillTone::success, .mono = true});
    sumPill_->setObjectName(u"sheetSum"_s);
    picker_ = new PeriodPicker(container, period_, [this](Period p) { setPeriod(p); });
    cards_ = new LazyRows<SheetCard, MeasureSheet>(
        {.make =
             [this](const MeasureSheet& sheet, QWidget* parent) {
                 auto* card = new SheetCard([this](const MeasureSheet& x) { openSheet(watcher_.container(), x.id); },
                                            [this](const MeasureSheet& x) {
                                                // The menu callback cannot wait for the answer, so
                                                // the deletion runs on as a separate task; the two
                                                // texts go along for reporting an error.
                                                async::spawn(confirmDelete(x), u"deleting a sheet failed"_s,
                                                             u"measures"_s);
                                            },
                                            parent);
                 card->setSheet(sheet, watcher_.read(appL10nProvider));
                 return card;
             },
         .refit = [this](SheetCard* card,
                         const MeasureSheet& sheet) { card->setSheet(sheet, watcher_.read(appL10nProvider)); },
         .spacing = 12});
    setPage({.besideSubtitle = {countPill_, sumPill_},
             .action = {.icon = u"add"_s,
                        .name = u"newSheet"_s,
                        .onClick = [this] { watcher_.read(goRouterProvider)->goNamed(u"measureNew"_s); }},
             .controls = {picker_},
             .rows = cards_,
             .empty = ListPage::Empty{.icon = u"square_foot"_s, .inCard = false}});

    // The status is ignored here; confirmDelete() learns the outcome from the result of remove().
    watcher_.watch(measuresControllerProvider, [](const MeasuresController::Status&) {});
    watcher_.watch(appL10nProvider, [this](const AppL10n& l10n) { retext(l10n); });
    // Before the first list the page is empty; a failure keeps the last list.
    watcher_.watch(allSheetsProvider, [this](const state::AsyncValue<QList<MeasureSheet>>& value) {
        if (!value.hasValue()) return;
        sheets_ = value.requireValue();
        render();
    });
}

QList<MeasureSheetsScreen::Card*> MeasureSheetsScreen::cards() const { return cards_->rows(); }

// Filters the list already held in sheets_ again, without asking for a new one. period_ is set
// before render() because the filter reads it.
void MeasureSheetsScreen::setPeriod(Period period) {
    period_ = period;
    picker_->setValue(period);
    render();
}

// Rebuilds pills, cards and empty state from sheets_ and period_, leaving both unchanged, so it
// can be called at any time. Before the page exists it does nothing.
void MeasureSheetsScreen::render() {
    if (!page_) return;
    const AppL10n l10n = watcher_.read(appL10nProvider);
    // Taken anew on each call, so a screen left open past midnight filters by the new date at its
    // next render.
    const QDate today = QDate::currentDate();
    QList<MeasureSheet> kept;
    for (const MeasureSheet& s : std::as_const(sheets_)) {
        // A sheet carries a year and a month, so the first of the month stands for it: March 2024
        // is tested as 2024-03-01. A month such as 0 or 13 gives an invalid date, and that sheet
        // is missing from the cards, the count and the sum.
        const QDate first(s.year, s.month, 1);
        if (first.isValid() && contains(period_, first, today)) kept << s;
    }
    // Newest month first, with the year compared before the month: 2024/1 comes before 2023/12.
    // Sheets of the same month keep the order of the stored list, which the stable sort
    // guarantees.
    std::stable_sort(kept.begin(), kept.end(), [](const MeasureSheet& a, const MeasureSheet& b) {
        return a.year != b.year ? a.year > b.year : a.month > b.month;
    });
    // Adds up the filtered sheets, so the pill matches the cards below it; sumText() rounds once,
    // after the adding.
    double sum = 0.0;
    for (const MeasureSheet& s : kept) sum += s.totalArea();

    countPill_->setLabel(l10n.count(kept.size(), {u"1 Berechnung"_s, u"{n} Berechnungen"_s},
                                    {u"1 calculation"_s, u"{n} calculations"_s}, {u"1 llogaritje"_s, u"{n} llogaritje"_s}));
    sumPill_->setLabel(sumText(sum));
    sumPill_->setVisible(sum > 0);

    // A card is kept by its sheet and shows the sheet's latest state.
    // A card is kept by its sheet and shows the sheet's latest state: every
    // render hands the existing cards their sheet again.
    const QString generation = QString::number(++generation_);
    // The id ties a card to its sheet across renders. The changing generation matters for a
    // language switch too: the sheets are the same then, yet the cards need setSheet() for their
    // new texts.
    cards_->setItems(kept, [](const MeasureSheet& s) { return s.id; },
                     [&generation](const MeasureSheet&) { return generation; });
    // Judged after filtering, so the message also appears when sheets exist but none falls in the
    // period.
    page_->showEmpty(kept.isEmpty());
}

// Ends in render() because the count pill and the cards carry translated text as well.
void MeasureSheetsScreen::retext(const AppL10n& l) {
    page_->setTexts(l, {.title = l.pick(u"m²-Rechner"_s, u"m² calculator"_s, u"Llogaritësi m²"_s),
                        .subtitle = l.pick(u"Flächenrechner"_s, u"Area calculator"_s, u"Llogaritësi i sipërfaqes"_s),
                        .action = newCalculation(l)});
    page_->emptyState()->setMessage(l.pick(u"Für diesen Monat gibt es noch keine Berechnung."_s, u"No calculation for this month yet."_s,
                              u"Ende asnjë llogaritje për këtë muaj."_s));
    render();
}

// Takes the sheet by value: the card's own copy may change or vanish while the question is open.
// The method leaves sheets_ alone, so the card goes once the list provider delivers a list without
// the sheet.
QCoro::Task<void> MeasureSheetsScreen::confirmDelete(MeasureSheet sheet) {
    QPointer<MeasureSheetsScreen> self = this;
    const AppL10n l10n = watcher_.read(appL10nProvider);
    const QString title = deleteCalculation(l10n);
    // An unnamed sheet has nothing to show as its name, so the title is repeated in that place.
    auto asking = askConfirmation(this, l10n, title, sheet.name.isEmpty() ? title : sheet.name,
                                  l10n.pick(u"Löschen"_s, u"Delete"_s, u"Fshi"_s), true);
    const bool yes = co_await std::move(asking);
    // The screen may be gone after the wait, so self is tested before watcher_ is used; a declined
    // question ends here too.
    if (!self || !yes) co_return;
    auto removing = watcher_.container().read(measuresControllerProvider.notifier()).remove(sheet.id);
    const bool done = co_await std::move(removing);
    // Tested again after the second wait, since the snack bar below needs a living screen. Success
    // ends without a message.
    if (!self || done) co_return;
    // The sheet stays in the list; say so.
    ui::hideSnackBars(this);
    ui::showSnackBar(this, l10n.somethingWentWrong());
}
