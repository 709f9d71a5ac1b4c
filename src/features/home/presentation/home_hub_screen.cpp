/*
 * Picks the home page from the signed-in account's role and builds the worker's page here, while
 * the two consoles come from their own classes. The screen listens to the current user and swaps
 * the page in a posted turn if the role asks for another one. The worker's page throws its widgets
 * away and builds them again from the providers whenever a watched source reports a change. Its
 * month sources are subscribed apart from the lasting ones, so they can be exchanged when the
 * clock enters another month.
 */
#include "features/home/presentation/home_hub_screen.h"

#include "async/event_loop.h"
#include "core/l10n/providers.h"
#include "core/theme/app_theme.h"
#include "core/utils/date_format.h"
#include "core/utils/duration_format.h"
#include "core/utils/money_format.h"
#include "core/widgets/app_card.h"
#include "core/widgets/app_pill.h"
#include "core/widgets/page_frame.h"
#include "features/platform/presentation/platform_console.h"
#include "core/utils/clock_provider.h"
#include "features/employees/presentation/foreman_console.h"
#include "features/auth/data/providers.h"
#include "features/entries/data/providers.h"
#include "features/measures/data/providers.h"
#include "features/offers/data/providers.h"
#include "features/sites/data/month_figures.h"
#include "routing/app_router.h"
#include "ui/buttons.h"
#include "ui/icons.h"
#include "ui/text.h"
#include "ui/theme.h"

#include <QDate>
#include <QGridLayout>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

void goTo(state::ProviderContainer& c, const QString& route) { c.read(goRouterProvider)->goNamed(route); }

// One figure of "Mein Monat": icon, label and value.
QWidget* figureTile(const QString& icon, const QString& label, const QString& value) {
    auto* tile = new QWidget;
    auto* column = new QVBoxLayout(tile);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    top->addWidget(new ui::IconView(icon, 14, ui::ColorRole::onSurfaceVariant));
    auto* caption = new ui::Text(label, ui::TextRole::bodySmall);
    // The caption gives way on narrow tiles by being cut off; the figure below is not set to
    // elide.
    caption->setElide(true);
    top->addWidget(caption, 1);
    column->addLayout(top);
    column->addSpacing(2);
    auto* figure = new ui::Text(value, ui::TextRole::titleLarge);
    figure->setObjectName(u"figureValue"_s);
    column->addWidget(figure);
    return tile;
}

// The four figures, as many per line as the width allows (2 to 4).
class FigureGrid : public QWidget {
public:
    // The tiles get their parent through the first placement, as adding them to the installed grid
    // hands them to this widget. Four per line is only the start; the first resize sets the count
    // that fits.
    explicit FigureGrid(QList<QWidget*> tiles) : tiles_(std::move(tiles)) {
        grid_ = new QGridLayout(this);
        grid_->setContentsMargins(0, 0, 0, 0);
        grid_->setHorizontalSpacing(12);
        grid_->setVerticalSpacing(12);
        place(4);
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        place(HomeHubScreen::tilesPerLine(event->size().width()));
    }

private:
    // Fills the grid row by row. With 3 per line, tile 2 lands in row 0, column 2 and tile 3 in
    // row 1, column 0. An unchanged count returns at once, so resizing within one step moves
    // nothing. perLine must be at least 1, because it is the divisor.
    void place(int perLine) {
        if (perLine == perLine_) return;
        perLine_ = perLine;
        // Taking a tile out of the grid doesn't delete it, so the same widgets can be placed again
        // below.
        for (QWidget* t : tiles_) grid_->removeWidget(t);
        // All four possible columns are set, not just those in use: a column keeps its stretch
        // after its tiles have left and would go on claiming a share of the width. Going from 4 to
        // 2 per line sets columns 2 and 3 back to 0.
        for (int i = 0; i < 4; ++i) grid_->setColumnStretch(i, i < perLine ? 1 : 0);
        for (int i = 0; i < tiles_.size(); ++i) grid_->addWidget(tiles_[i], i / perLine, i % perLine);
    }
    QList<QWidget*> tiles_;
    QGridLayout* grid_;
    // 0 means not placed yet; it differs from any real count, so the first call of place() always
    // runs.
    int perLine_ = 0;
};

QWidget* recentHeader(const AppL10n& l10n, const QString& title, std::function<void()> open) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(new ui::Text(title, ui::TextRole::titleMedium), 1);
    auto* button = ui::makeButton(ui::ButtonVariant::text, l10n.pick(u"Öffnen"_s, u"Open"_s, u"Hap"_s),
                                  u"arrow_forward"_s, 16);
    // Several sections can show the same button text at once, so the section's title goes in front
    // to tell them apart by accessible name.
    button->setAccessibleName(title + u" – "_s + button->text());
    // With the row as context the connection ends when a rebuild deletes the row.
    QObject::connect(button, &QPushButton::clicked, row, std::move(open));
    layout->addWidget(button);
    return row;
}

// One tappable line: a short leading text, a label that takes the spare width and is cut when too
// long, and the value at the right. Fonts and the value's colour are worked out from the theme
// while the tile is being built.
QWidget* recentTile(const QString& leading, const QString& label, const QString& value, std::function<void()> tap) {
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    const auto& textTheme = ui::Theme::of().textTheme;
    const auto& scheme = ui::Theme::of().colorScheme;
    auto* lead = new ui::Text(leading, ui::TextRole::bodyMedium);
    const auto mono = MonoTextStyle::mono(textTheme);
    lead->setFont(mono.withSize(12.5).font());
    lead->setColorRole(ui::ColorRole::onSurfaceVariant);
    auto* middle = new ui::Text(label, ui::TextRole::bodyMedium);
    middle->setElide(true);
    auto* figure = new ui::Text(value, ui::TextRole::bodyMedium);
    figure->setFont(MonoTextStyle::monoStrong(textTheme).withSize(12.5).font());
    // Falls back to the secondary colour for schemes that set no tertiary one.
    figure->setColor(scheme.tertiary.isValid() ? scheme.tertiary : scheme.secondary);
    row->addWidget(lead);
    row->addWidget(middle, 1);
    row->addWidget(figure);
    auto* card = new AppCard({.child = content, .insets = {16, 12, 16, 12}, .onTap = std::move(tap), .radius = 16});
    card->setAccessibleName(leading + u" "_s + label + u" "_s + value);
    return card;
}

QString twoDecimals(double value) { return QString::number(value, 'f', 2); }

}  // namespace

// Reckons 150 px per tile, drops the fraction and keeps the result within 2 to 4: 500 px gives 3,
// 200 px gives 1 and is raised to 2, 900 px gives 6 and is lowered to 4.
int HomeHubScreen::tilesPerLine(double availableWidth) {
    return std::clamp(static_cast<int>(availableWidth / 150), 2, 4);
}

namespace home_hub_detail {

// The worker's home: a greeting, "Mein Monat" and the latest entries,
// quotes and sheets. "This month" is read anew at every rebuild.
class WorkerHome final : public QWidget {
    // A rebuild in a later turn; several changes in one turn make one.
    auto later() {
        // The callback takes any value type, so one function serves every provider watched here;
        // the value is ignored, since rebuild() reads everything again. Posting also keeps
        // rebuild() out of the watcher's callback, where watchMonth() could clear the very
        // subscription that is running.
        return [this](const auto&) {
            if (rebuildPosted_) return;
            rebuildPosted_ = true;
            // The widget may be deleted before the posted turn comes; the guarded pointer is then
            // null and the turn does nothing.
            QPointer<WorkerHome> self = this;
            async::post([self] {
                if (!self) return;
                // Cleared before the rebuild, so that a change reported during it can post another
                // one.
                self->rebuildPosted_ = false;
                self->rebuild();
            });
        };
    }

public:
    // Sets up the frame that stays: the scroll area, the content widget and its column. Only the
    // column's items are replaced later. Language, user and entries are watched for the widget's
    // whole life; the month's sources are added by the first rebuild().
    explicit WorkerHome(state::ProviderContainer& container, QWidget* parent = nullptr)
        : QWidget(parent), watcher_(container), monthSources_(container) {
        auto* scroll = new QScrollArea(this);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        content_ = new QWidget;
        list_ = new QVBoxLayout(content_);
        list_->setContentsMargins(0, 0, 0, 0);
        list_->setSpacing(0);
        scroll->setWidget(new PageBody(content_));
        auto* outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->addWidget(scroll);

        watcher_.watch(appL10nProvider, later());
        watcher_.watch(currentUserProvider, later());
        watcher_.watch(allEntriesProvider, later());
        rebuild();
    }

private:
    // Follows the sources of one month; called from rebuild, never from a
    // watcher's own callback.
    void watchMonth(int year, int month) {
        // Set first, because the provider keys below and the reads in rebuild() use these fields.
        year_ = year;
        month_ = month;
        // Drops the previous month's subscriptions; otherwise they would pile up and old months
        // would keep causing rebuilds.
        monthSources_.clear();
        monthSources_.watch(monthSummariesProvider(year_), later());
        monthSources_.watch(offersForMonthProvider({year_, month_}), later());
        monthSources_.watch(sheetsForMonthProvider({year_, month_}), later());
    }

    void rebuild();

    state::Watcher watcher_;
    state::Watcher monthSources_;
    // Year and month last subscribed to. No valid date has month 0, so the first rebuild() always
    // calls watchMonth().
    int year_ = 0;
    int month_ = 0;
    QWidget* content_;
    QVBoxLayout* list_;
    bool rebuildPosted_ = false;
};

void WorkerHome::rebuild() {
    auto& c = watcher_.container();
    // The month is judged by local time: at 23:30 UTC on 31 January it is already February one
    // hour east.
    const QDate today = c.read(clockProvider)->now().toLocalTime().date();
    // Must come before the reads below, which use year_ and month_ as keys.
    if (today.year() != year_ || today.month() != month_) watchMonth(today.year(), today.month());
    const AppL10n l10n = c.read(appL10nProvider);
    const auto user = c.read(currentUserProvider);

    // takeAt() hands over the layout item, which is deleted here; the widget is separate and is
    // left to the event loop. Spacings and the stretch have no widget. Nested layouts go with the
    // widget that holds them.
    while (auto* item = list_->takeAt(0)) {
        if (auto* w = item->widget()) w->deleteLater();
        delete item;
    }

    // Greeting: the first word of the full name (not trimmed first).
    const QString fullName = user ? user->fullName : QString();
    // "Anna Berg" gives "Anna"; a name without a blank is used whole, and without a user the name
    // stays empty.
    const qsizetype blank = fullName.indexOf(QLatin1Char(' '));
    const QString firstWord = blank < 0 ? fullName : fullName.left(blank);
    auto* greeting = new QWidget;
    auto* greetingRow = new QHBoxLayout(greeting);
    greetingRow->setContentsMargins(0, 0, 0, 0);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    auto* hello = new ui::Text(
        AppL10n::fill(l10n.pick(u"Guten Tag, {name}"_s, u"Hello, {name}"_s, u"Përshëndetje, {name}"_s),
                      {{u"name", firstWord}}),
        ui::TextRole::headlineSmall);
    hello->setObjectName(u"greeting"_s);
    names->addWidget(hello);
    names->addWidget(new ui::Text(monthYearLabel(l10n, year_, month_), ui::TextRole::bodySmall));
    greetingRow->addLayout(names, 1);
    if (user && user->foremanDisplayName) {
        auto* pill = new AppPill({.label = *user->foremanDisplayName, .icon = u"engineering"_s, .tone = PillTone::accent});
        pill->setObjectName(u"foremanPill"_s);
        greetingRow->addWidget(pill, 0, Qt::AlignBottom);
    }
    list_->addWidget(greeting);
    list_->addSpacing(16);

    // "Mein Monat".
    const auto summaries = c.read(monthSummariesProvider(year_));
    // The summaries cover the whole year and are picked by month number, whereas quotes and sheets
    // are read for the single month. Where those two have no value, an empty list stands in: the
    // figure shows 0 and the section further down is left out.
    const MonthSummary summary = summaries.value(month_);
    const auto offers = c.read(offersForMonthProvider({year_, month_})).valueOr({});
    const auto sheets = c.read(sheetsForMonthProvider({year_, month_})).valueOr({});
    auto* cardBody = new QWidget;
    auto* cardColumn = new QVBoxLayout(cardBody);
    cardColumn->setContentsMargins(0, 0, 0, 0);
    cardColumn->setSpacing(0);
    auto* caption = new ui::Text(l10n.pick(u"Mein Monat"_s, u"My month"_s, u"Muaji im"_s), ui::TextRole::labelSmall);
    caption->setUpperCase(true);
    caption->setColorRole(ui::ColorRole::onSurfaceVariant);
    cardColumn->addWidget(caption);
    cardColumn->addSpacing(12);
    cardColumn->addWidget(new FigureGrid({
        figureTile(u"schedule"_s, l10n.pick(u"Stunden"_s, u"Hours"_s, u"Orët"_s),
                   formatHoursMinutes(summary.minutes, l10n)),
        figureTile(u"list"_s, l10n.pick(u"Einträge"_s, u"Entries"_s, u"Hyrje"_s), QString::number(summary.entryCount)),
        figureTile(u"description"_s, l10n.pick(u"Angebote"_s, u"Quotes"_s, u"Ofertat"_s),
                   QString::number(offers.size())),
        figureTile(u"square_foot"_s, l10n.pick(u"m²-Rechner"_s, u"m² calculator"_s, u"Llogaritësi m²"_s),
                   QString::number(sheets.size())),
    }));
    auto* myMonth = new AppCard({.child = cardBody, .insets = {16, 16, 16, 16}, .radius = 16});
    myMonth->setObjectName(u"myMonth"_s);
    list_->addWidget(myMonth);
    list_->addSpacing(48);

    // The three newest entries.
    auto entries = c.read(allEntriesProvider).valueOr({});
    if (!entries.isEmpty()) {
        // Sorts a local copy, newest first. The stable sort keeps entries of the same date in the
        // order the provider gave them.
        std::stable_sort(entries.begin(), entries.end(),
                         [](const WorkEntry& a, const WorkEntry& b) { return a.date > b.date; });
        // Shared by the header button and the section's tiles, so a tap on an entry opens the
        // month overview and not that entry. It holds the container by reference, which therefore
        // has to outlive these widgets.
        auto open = [&c] { goTo(c, u"planMonths"_s); };
        list_->addWidget(recentHeader(l10n, l10n.pick(u"Zuletzt erfasst"_s, u"Recently recorded"_s,
                                                      u"Regjistrimet e fundit"_s),
                                      open));
        for (const auto& entry : entries.mid(0, 3)) {
            QStringList workers;
            for (const auto& shift : entry.shifts) workers << shift.workerName;
            // An entry without shifts has no worker names and gets the general word instead of a
            // blank label.
            const QString label = workers.isEmpty() ? l10n.pick(u"Einträge"_s, u"Entries"_s, u"Hyrje"_s)
                                                    : workers.join(u" · "_s);
            list_->addWidget(recentTile(formatShortDate(l10n, entry.date), label,
                                        formatHoursMinutes(entry.totalMinutes(), l10n), open));
            list_->addSpacing(8);
        }
        list_->addSpacing(16);
    }

    if (!offers.isEmpty()) {
        auto open = [&c] { goTo(c, u"offerMonths"_s); };
        list_->addWidget(recentHeader(
            l10n, l10n.pick(u"Zuletzt: Angebote"_s, u"Latest quotes"_s, u"Ofertat e fundit"_s), open));
        // Takes up to three in the order delivered, without sorting here. Unlike the entries
        // above, which come from the full list, these are only the current month's, so the section
        // is absent in a month without quotes.
        for (const auto& offer : offers.mid(0, 3)) {
            const QString label = offer.positions.isEmpty() ? l10n.pick(u"Angebote"_s, u"Quotes"_s, u"Ofertat"_s)
                                                            : offer.positions.first().description;
            list_->addWidget(recentTile(formatShortDate(l10n, offer.date), label, formatPrice(l10n, offer.price), open));
            list_->addSpacing(8);
        }
        list_->addSpacing(16);
    }

    if (!sheets.isEmpty()) {
        auto open = [&c] { goTo(c, u"measureMonths"_s); };
        list_->addWidget(
            recentHeader(l10n, l10n.pick(u"Zuletzt: m²"_s, u"Latest m²"_s, u"m² të fundit"_s), open));
        for (const auto& sheet : sheets.mid(0, 3)) {
            const QString label = sheet.name.isEmpty()
                                      ? l10n.pick(u"m²-Rechner"_s, u"m² calculator"_s, u"Llogaritësi m²"_s)
                                      : sheet.name;
            // Leads with the number of items where the other sections show a date: 4 items with
            // 12.5 in total read "4×" and "12.50 m²".
            list_->addWidget(recentTile(QString::number(sheet.items.size()) + u"×"_s, label,
                                        twoDecimals(sheet.totalArea()) + u" m²"_s, open));
            list_->addSpacing(8);
        }
        list_->addSpacing(16);
    }
    list_->addSpacing(12);
    // Takes up the spare height, so a short page stays at the top.
    list_->addStretch(1);
}

}  // namespace home_hub_detail

using home_hub_detail::WorkerHome;

HomeHubScreen::HomeHubScreen(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), watcher_(container) {
    setObjectName(u"homeHubScreen"_s);
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    // A change that arrives before the first page exists is ignored, as the call at the end of the
    // constructor reads the user itself. Further changes while a switch is posted are covered by
    // that one turn.
    watcher_.watch(currentUserProvider, [this](const std::optional<AppUser>&) {
        // The page is switched in a later turn: the page going away listens
        // to the same account.
        if (switchPosted_ || !page_) return;
        switchPosted_ = true;
        QPointer<HomeHubScreen> self = this;
        async::post([self] {
            if (!self) return;
            self->switchPosted_ = false;
            self->showPageOfRole();
        });
    });
    showPageOfRole();
}

// The admin check comes first, so an account that is both admin and foreman gets the platform
// console. Without a user the result is the worker's page.
HomeHubScreen::Page HomeHubScreen::pageOf(const std::optional<AppUser>& user) {
    if (user && user->isAdmin()) return Page::platformConsole;
    return user && user->isForeman() ? Page::foremanConsole : Page::workerHome;
}

void HomeHubScreen::showPageOfRole() {
    // Reads the user now and not when the turn was posted, so after several changes the latest
    // role counts.
    const Page wanted = pageOf(watcher_.read(currentUserProvider));
    // An account change that keeps the role leaves the page in place. shown_ means something only
    // once page_ is set, hence both checks.
    if (page_ && wanted == shown_) return;
    if (page_) {
        layout_->removeWidget(page_);
        // deleteLater() acts only in a later turn, and leaving the layout doesn't hide a widget;
        // without this the old page could still be seen beside the new one.
        page_->hide();
        page_->deleteLater();
    }
    shown_ = wanted;
    if (wanted == Page::platformConsole) page_ = new PlatformConsole(watcher_.container(), this);
    else if (wanted == Page::foremanConsole) page_ = new ForemanConsole(watcher_.container(), this);
    else page_ = new WorkerHome(watcher_.container(), this);
    layout_->addWidget(page_);
    page_->show();
}
