/*
 * Puts the foreman's start page together: quick actions, the month's figures, pending approvals,
 * the crews per site and the team. The constructor builds the fixed widgets without texts, and
 * refresh() is the one place that reads the providers and fills them. Provider changes and filter
 * input do not refresh directly but go through schedule(), which merges several changes into one
 * run. watcher_ holds the lasting subscriptions and month_ those of the current month, which
 * watchMonth() swaps when the month changes. Rows and cards are kept by id from one refresh to the
 * next.
 */
#include "features/employees/presentation/foreman_console.h"

#include "async/event_loop.h"
#include "async/task.h"
#include "core/l10n/providers.h"
#include "core/utils/clock_provider.h"
#include "core/utils/date_format.h"
#include "core/utils/duration_format.h"
#include "core/widgets/app_card.h"
#include "core/widgets/app_pill.h"
#include "core/widgets/empty_state.h"
#include "core/widgets/filter_bar.h"
#include "core/widgets/page_frame.h"
#include "core/widgets/stat_strip.h"
#include "features/auth/data/providers.h"
#include "features/employees/data/site_crews_provider.h"
#include "features/employees/presentation/crew_card.h"
#include "features/employees/presentation/employee_form_sheet.h"
#include "features/employees/presentation/member_row.h"
#include "features/employees/presentation/team_panel.h"
#include "features/home/presentation/getting_started_card.h"
#include "features/sites/data/month_figures.h"
#include "routing/app_router.h"
#include "ui/buttons.h"
#include "ui/flow_layout.h"
#include "ui/text.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Shared by the quick action and the button of the empty month, so both carry the same wording.
QString newSiteText(const AppL10n& l10n) { return l10n.pick(u"Neue Baustelle"_s, u"New site"_s, u"Punishte e re"_s); }

// An empty state on a card.
AppCard* emptyCard(EmptyState* state, QWidget* parent) {
    return new AppCard({.child = state, .insets = {16, 24, 16, 24}, .radius = 16}, parent);
}

}  // namespace

bool ForemanConsole::matches(const SiteCrew& crew, const QString& query, const std::optional<QString>& person) {
    // The person must equal a worker's name exactly, including letter case, and is tested in
    // addition to the text: with both filters set, a crew has to pass both.
    if (person && !crew.workers.contains(*person)) return false;
    const QString needle = query.trimmed().toLower();
    if (needle.isEmpty()) return true;
    // Site and workers are searched as one line. Site "Nord" with "Anna" and "Ben" becomes "nord
    // anna ben", so "nord", "ben" and even "anna ben" match.
    QStringList words{crew.site.name};
    words.append(crew.workers);
    return words.join(u' ').toLower().contains(needle);
}

// Builds the sections from top to bottom. Parts that do not always apply start hidden, and
// refresh() decides about them from the data.
ForemanConsole::ForemanConsole(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), watcher_(container), month_(container) {
    setObjectName(u"foremanConsole"_s);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    greeting_ = new ui::Text({}, ui::TextRole::headlineSmall, body);
    greeting_->setObjectName(u"greeting"_s);
    greeting_->setWordWrap(true);
    column->addWidget(greeting_);
    column->addSpacing(16);
    // An empty layout that marks the place of the getting-started card, which refresh() creates
    // and deletes as needed.
    guideSlot_ = new QVBoxLayout;
    guideSlot_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(guideSlot_);
    // A widget and not a spacing, because it has to be hidden together with the card above it.
    guideGap_ = new QWidget(body);
    guideGap_->setFixedHeight(16);
    guideGap_->hide();
    column->addWidget(guideGap_);

    // The quick actions, side by side and wrapping.
    auto* actions = new QWidget(body);
    auto* actionFlow = new ui::FlowLayout(actions, 12, 8);
    actionFlow->setContentsMargins(0, 0, 0, 0);
    newSite_ = ui::makeButton(ui::ButtonVariant::filled, {}, u"add_location_alt"_s, 18, actions);
    newSite_->setObjectName(u"consoleNewSite"_s);
    connect(newSite_, &QPushButton::clicked, this, [this] { watcher_.read(goRouterProvider)->goNamed(u"entryNew"_s); });
    addEmployee_ = ui::makeButton(ui::ButtonVariant::outlined, {}, u"person_add"_s, 18, actions);
    addEmployee_->setObjectName(u"consoleAddEmployee"_s);
    // The form runs on its own and returns nothing here; new data reaches the page through the
    // watched providers.
    connect(addEmployee_, &QPushButton::clicked, this, [this] {
        async::spawn(showEmployeeFormSheet(watcher_.container(), window()), u"employee form failed"_s, u"employees"_s);
    });
    actionFlow->addWidget(newSite_);
    actionFlow->addWidget(addEmployee_);
    column->addWidget(actions);
    column->addSpacing(28);

    runningHeading_ = new ui::Text({}, ui::TextRole::titleLarge, body);
    column->addWidget(runningHeading_);
    column->addSpacing(12);
    stats_ = new StatStrip({}, body);
    column->addWidget(stats_);

    // Approvals.
    approvals_ = new QWidget(body);
    auto* approvalsColumn = new QVBoxLayout(approvals_);
    // The space above the heading is a margin inside the section, so it disappears along with the
    // section when nobody is waiting.
    approvalsColumn->setContentsMargins(0, 28, 0, 0);
    approvalsColumn->setSpacing(0);
    auto* approvalsHeader = new QHBoxLayout;
    approvalsHeader->setSpacing(12);
    approvalsHeading_ = new ui::Text({}, ui::TextRole::titleLarge, approvals_);
    approvalsHeading_->setObjectName(u"approvalsHeading"_s);
    approvalsHeader->addWidget(approvalsHeading_, 1);
    requestsPill_ = new AppPill({.icon = u"hourglass_empty"_s, .tone = PillTone::accent}, approvals_);
    requestsPill_->setObjectName(u"requestsPill"_s);
    approvalsHeader->addWidget(requestsPill_, 0, Qt::AlignVCenter);
    approvalsColumn->addLayout(approvalsHeader);
    approvalsColumn->addSpacing(2);
    approvalsText_ = new ui::Text({}, ui::TextRole::bodySmall, approvals_);
    approvalsText_->setColorRole(ui::ColorRole::onSurfaceVariant);
    approvalsText_->setWordWrap(true);
    approvalsColumn->addWidget(approvalsText_);
    approvalsColumn->addSpacing(12);
    // Holds nothing but the member rows, so a row's index here equals its index in the list of
    // pending accounts.
    approvalRows_ = new QVBoxLayout;
    approvalRows_->setContentsMargins(0, 0, 0, 0);
    approvalRows_->setSpacing(8);
    approvalsColumn->addLayout(approvalRows_);
    approvals_->hide();
    column->addWidget(approvals_);
    column->addSpacing(28);

    // Who works where.
    crewsHeading_ = new ui::Text({}, ui::TextRole::titleLarge, body);
    column->addWidget(crewsHeading_);
    column->addSpacing(2);
    monthLabel_ = new ui::Text({}, ui::TextRole::bodySmall, body);
    monthLabel_->setColorRole(ui::ColorRole::onSurfaceVariant);
    monthLabel_->setObjectName(u"crewsMonth"_s);
    column->addWidget(monthLabel_);
    column->addSpacing(12);
    // Belongs to the page at first; refresh() hands it to the filter bar while a filter is set.
    matchPill_ = new AppPill({.tone = PillTone::accent}, body);
    matchPill_->setObjectName(u"matchPill"_s);
    matchPill_->hide();
    // The callbacks store the value and schedule. A direct refresh would give the bar new options
    // while it is still in the middle of reporting its own change.
    filter_ = new FilterBar(container,
                            {.onQueryChanged =
                                 [this](const QString& text) {
                                     query_ = text;
                                     schedule();
                                 },
                             .onPersonChanged =
                                 [this](std::optional<QString> person) {
                                     person_ = std::move(person);
                                     schedule();
                                 },
                             .onClear = [this] { clearFilters(); }},
                            body);
    filter_->setObjectName(u"crewFilter"_s);
    filter_->hide();
    column->addWidget(filter_);
    column->addSpacing(12);

    // Two different empty states follow: this one for a month without any crews, the other for
    // filters that leave none. refresh() shows at most one of them.
    emptyMonthButton_ = ui::makeButton(ui::ButtonVariant::filled, {}, u"add"_s);
    connect(emptyMonthButton_, &QPushButton::clicked, this,
            [this] { watcher_.read(goRouterProvider)->goNamed(u"entryNew"_s); });
    emptyMonthState_ = new EmptyState({.icon = u"location_city"_s, .action = emptyMonthButton_});
    emptyMonth_ = emptyCard(emptyMonthState_, body);
    emptyMonth_->setObjectName(u"emptyMonth"_s);
    emptyMonth_->hide();
    column->addWidget(emptyMonth_);
    clearFilters_ = ui::makeButton(ui::ButtonVariant::outlined, {}, u"close"_s);
    connect(clearFilters_, &QPushButton::clicked, this, [this] { clearFilters(); });
    noMatchState_ = new EmptyState({.icon = u"filter_alt_off"_s, .action = clearFilters_});
    noMatch_ = emptyCard(noMatchState_, body);
    noMatch_->setObjectName(u"noMatch"_s);
    noMatch_->hide();
    column->addWidget(noMatch_);
    // The crew cards get a layout of their own, so that their positions start at 0 whatever stands
    // above them.
    crewsLayout_ = new QVBoxLayout;
    crewsLayout_->setContentsMargins(0, 0, 0, 0);
    crewsLayout_->setSpacing(12);
    column->addLayout(crewsLayout_);
    column->addSpacing(32);

    team_ = new TeamPanel(container, body);
    column->addWidget(team_);
    column->addSpacing(24);
    column->addStretch(1);

    auto* scroll = makeVerticalScroll(this);
    auto* page = new PageBody(body);
    page->setAttribute(Qt::WA_TranslucentBackground);
    scroll->setWidget(page);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    // Takes a value of any type and ignores it, since refresh() reads all providers again anyway.
    auto later = [this](const auto&) { schedule(); };
    watcher_.watch(appL10nProvider, later);
    watcher_.watch(currentUserProvider, later);
    watcher_.watch(myTeamProvider, later);
    watcher_.watch(pendingTeamProvider, later);
    // Called directly, so the page has its texts and figures before the event loop runs. The
    // widgets used in refresh() must all exist by now.
    refresh();
}

ForemanConsole::~ForemanConsole() = default;

// Merges changes: when user, team and pending accounts change in one go, the first call posts a
// refresh and the others return, because posted_ is already set.
void ForemanConsole::schedule() {
    if (posted_) return;
    posted_ = true;
    // The console can be destroyed between posting and running, in which case the posted function
    // must do nothing.
    QPointer<ForemanConsole> self = this;
    async::post([self] {
        if (!self) return;
        // Cleared before the refresh, so that a change arriving during it can post another run and
        // is not lost.
        self->posted_ = false;
        self->refresh();
    });
}

// Moves the subscriptions to another month. The summaries are held per year and the crews per
// month, so going from December to January changes both keys, while going from March to April
// changes just the crews.
void ForemanConsole::watchMonth(int year, int month) {
    yearMonth_ = {year, month};
    // Drops the old month's subscriptions; otherwise each new month would add two more, and
    // changes in past months would still cause refreshes.
    month_.clear();
    // Posting instead of refreshing also matters because refresh() itself calls this method: a
    // callback that fires right away cannot start a second refresh inside the first.
    auto later = [this](const auto&) { schedule(); };
    month_.watch(monthSummariesProvider(year), later);
    month_.watch(siteCrewsProvider({year, month}), later);
}

// Blanks alone are no filter, in line with matches(), which trims the text as well.
bool ForemanConsole::isFiltered() const { return !query_.trimmed().isEmpty() || person_.has_value(); }

// Both values are reset before the refresh, which passes them to the bar and filters the crews
// with them. The chosen person in the bar is cleared that way too, through the new options.
void ForemanConsole::clearFilters() {
    query_.clear();
    person_.reset();
    {
        // The bar's own text follows; its change must not schedule twice.
        QSignalBlocker block(filter_->searchField());
        filter_->searchField()->clear();
    }
    refresh();
}

// Brings the whole page up to date from the current provider values. It can be run at any time and
// as often as needed, since it sets texts and visibility anew and reuses rows and cards by id.
void ForemanConsole::refresh() {
    auto& c = watcher_.container();
    // "This month" is read anew at every update, so a page left open past
    // the end of a month moves on at its next update.
    const QDate today = c.read(clockProvider)->now().toLocalTime().date();
    // Must come before yearMonth_ is unpacked below, or the rest of the update would still read
    // the month that has ended.
    if (yearMonth_ != std::pair(today.year(), today.month())) watchMonth(today.year(), today.month());
    const auto [year, month] = yearMonth_;

    const AppL10n l10n = c.read(appL10nProvider);
    const auto user = c.read(currentUserProvider);
    const QList<AppUser> team = c.read(myTeamProvider);
    const QList<AppUser> pending = c.read(pendingTeamProvider);
    const MonthSummary summary = c.read(monthSummariesProvider(year)).value(month);
    const QList<SiteCrew> crews = c.read(siteCrewsProvider({year, month}));

    // Greeting: the first word of the full name.
    const QString fullName = user ? user->fullName : QString();
    // "Anna Roth" gives "Anna". Without a blank indexOf returns -1 and the full name is used;
    // without a user the name stays empty.
    const qsizetype blank = fullName.indexOf(u' ');
    greeting_->setText(l10n.pick(u"Guten Tag, "_s, u"Hello, "_s, u"Përshëndetje, "_s) +
                       (blank < 0 ? fullName : fullName.left(blank)));

    // The getting-started card, for the firm's owner only.
    const bool owner = user && user->isCompanyOwner;
    // The card is created once and then kept, so later updates do not rebuild it. If the user
    // changes to someone who is not the owner, it is deleted.
    if (owner && !guide_) {
        guide_ = new GettingStartedCard(c);
        guideSlot_->addWidget(guide_);
        // The card can appear or vanish between two updates of the page; the gap follows its
        // signal directly.
        connect(guide_, &GettingStartedCard::showsChanged, guideGap_, &QWidget::setVisible);
    } else if (!owner && guide_) {
        delete guide_;
        // Reset so that the test above can create a card again for a later owner.
        guide_ = nullptr;
    }
    // Sets the gap for the state right now, including the case without a card; the signal covers
    // only changes after the connection was made.
    guideGap_->setVisible(guide_ && guide_->shows());

    newSite_->setText(newSiteText(l10n));
    newSite_->setAccessibleName(newSite_->text());
    addEmployee_->setText(l10n.pick(u"Mitarbeiter hinzufügen"_s, u"Add employee"_s, u"Shto punonjës"_s));
    addEmployee_->setAccessibleName(addEmployee_->text());

    // The month's figures.
    runningHeading_->setText(l10n.pick(u"Das läuft gerade"_s, u"What's going on"_s, u"Çfarë po ndodh"_s));
    // Makes a tap handler for a route. The route is captured by value, because the handler runs
    // long after this call has returned.
    auto go = [this](const QString& route) {
        return [this, route] { watcher_.read(goRouterProvider)->goNamed(route); };
    };
    // The number of sites counts the crews before filtering, so a search further down does not
    // change it. The last tile has a colour of its own only while requests are waiting.
    stats_->setTiles({
        {.icon = u"schedule"_s, .label = l10n.pick(u"Stunden"_s, u"Hours"_s, u"Orët"_s),
         .value = formatHoursMinutes(summary.minutes, l10n), .tone = ui::ColorRole::tertiary, .onTap = go(u"planMonths"_s)},
        {.icon = u"list"_s, .label = l10n.pick(u"Einträge"_s, u"Entries"_s, u"Hyrje"_s),
         .value = QString::number(summary.entryCount), .onTap = go(u"planMonths"_s)},
        {.icon = u"location_on"_s, .label = l10n.pick(u"Baustellen"_s, u"Sites"_s, u"Punishtet"_s),
         .value = QString::number(crews.size()), .onTap = go(u"planMonths"_s)},
        {.icon = u"group"_s, .label = l10n.pick(u"Mein Team"_s, u"My team"_s, u"Ekipi im"_s),
         .value = QString::number(team.size()), .onTap = go(u"employees"_s)},
        {.icon = u"hourglass_empty"_s, .label = l10n.pick(u"Zugang anfragen"_s, u"Request access"_s, u"Kërko qasje"_s),
         .value = QString::number(pending.size()),
         .tone = pending.isEmpty() ? std::nullopt : std::optional(ui::ColorRole::secondary),
         .onTap = go(u"employees"_s)},
    });

    // Approvals: one row per pending member, kept per account.
    approvals_->setVisible(!pending.isEmpty());
    approvalsHeading_->setText(pendingApprovalsText(l10n, pending.size()));
    requestsPill_->setLabel(l10n.count(pending.size(), {u"1 offene Anfrage"_s, u"{n} offene Anfragen"_s},
                                       {u"1 open request"_s, u"{n} open requests"_s},
                                       {u"1 kërkesë e hapur"_s, u"{n} kërkesa të hapura"_s}));
    approvalsText_->setText(l10n.pick(u"Mitarbeiter freigeben und verwalten."_s, u"Approve and manage your workers."_s,
                                      u"Aprovoni dhe menaxhoni punëtorët tuaj."_s));
    {
        // Rows move from the old map into this one as they are used. What is left in the old map
        // after the loop belongs to accounts that are no longer pending.
        QHash<QString, MemberRow*> kept;
        for (int i = 0; i < pending.size(); ++i) {
            MemberRow* row = approvalRowsById_.take(pending[i].id);
            if (row) {
                row->setUser(pending[i]);
                // Taken out first so that inserting at i gives the order of the list: rows A, B
                // and the new list B, A become B, A after the first step. Rows no longer needed
                // end up behind the others.
                approvalRows_->removeWidget(row);
            } else {
                row = new MemberRow(c, pending[i], approvals_);
            }
            approvalRows_->insertWidget(i, row);
            // A widget added to a parent that is already visible stays hidden until it is shown.
            row->show();
            kept.insert(pending[i].id, row);
        }
        for (MemberRow* gone : std::as_const(approvalRowsById_)) {
            approvalRows_->removeWidget(gone);
            // Hidden at once, while deleteLater keeps the row alive until events under way for it
            // have been handled.
            gone->hide();
            gone->deleteLater();
        }
        approvalRowsById_ = std::move(kept);
    }

    // Who works where.
    crewsHeading_->setText(l10n.pick(u"Wer arbeitet wo"_s, u"Who works where"_s, u"Kush punon ku"_s));
    monthLabel_->setText(monthYearLabel(l10n, year, month));
    // Filtered from the full list each time, so easing a filter brings crews back without loading
    // anything.
    QList<SiteCrew> shown;
    for (const SiteCrew& crew : crews)
        if (matches(crew, query_, person_)) shown.append(crew);
    // Names are collected from all crews, not just the shown ones, so the choice of persons does
    // not shrink once one is selected. The set keeps a worker of several sites from being listed
    // twice.
    QSet<QString> seen;
    QStringList people;
    for (const SiteCrew& crew : crews)
        for (const QString& name : crew.workers)
            if (!seen.contains(name)) {
                seen.insert(name);
                people.append(name);
            }
    // Compares character codes, not the rules of a language: capitals come before small letters,
    // and "Ä" comes after "Z".
    std::sort(people.begin(), people.end());
    const bool filtered = isFiltered();
    // With 7 crews and 2 matches this reads "2 of 7".
    matchPill_->setLabel(QString::number(shown.size()) + l10n.pick(u" von "_s, u" of "_s, u" nga "_s) +
                         QString::number(crews.size()));
    // The options are handed over as a whole, which is why the callbacks from the constructor are
    // repeated here. The current text and person go along, so the bar shows what the crews are
    // filtered by.
    filter_->setOptions({.initialQuery = query_,
                         .onQueryChanged =
                             [this](const QString& text) {
                                 query_ = text;
                                 schedule();
                             },
                         .hint = l10n.pick(u"Baustelle oder Person suchen …"_s, u"Search a site or a person …"_s,
                                           u"Kërko punishte ose person …"_s),
                         .people = people,
                         .selectedPerson = person_,
                         .onPersonChanged =
                             [this](std::optional<QString> person) {
                                 person_ = std::move(person);
                                 schedule();
                             },
                         .extra = filtered ? matchPill_ : nullptr,
                         .hasActiveFilters = filtered,
                         .onClear = [this] { clearFilters(); }});
    // The bar does not receive the pill without a filter, so it is hidden here and no old count
    // remains on the page.
    if (!filtered) matchPill_->hide();
    // Depends on all crews, not the shown ones; otherwise a search without a match would hide the
    // very field needed to change it.
    filter_->setVisible(!crews.isEmpty());

    emptyMonthState_->setMessage(l10n.pick(u"Diesen Monat wurde noch nichts erfasst."_s,
                                           u"Nothing has been logged this month yet."_s,
                                           u"Ende s'është regjistruar asgjë këtë muaj."_s));
    emptyMonthButton_->setText(newSiteText(l10n));
    emptyMonthButton_->setAccessibleName(emptyMonthButton_->text());
    noMatchState_->setMessage(l10n.pick(u"Nichts gefunden. Filter anpassen."_s, u"Nothing found. Adjust the filters."_s,
                                        u"S'u gjet asgjë. Ndryshoni filtrat."_s));
    clearFilters_->setText(l10n.pick(u"Filter zurücksetzen"_s, u"Clear filters"_s, u"Pastro filtrat"_s));
    clearFilters_->setAccessibleName(clearFilters_->text());
    // No crews at all shows the empty month. 5 crews with none matching show the other state, and
    // as soon as one matches neither is visible.
    emptyMonth_->setVisible(crews.isEmpty());
    noMatch_->setVisible(!crews.isEmpty() && shown.isEmpty());

    // Crew cards, kept per site.
    QHash<QString, CrewCard*> kept;
    // Works like the approval rows, with the site's id as the key. A site that the filter removes
    // loses its card and gets a new one when it matches again.
    for (int i = 0; i < shown.size(); ++i) {
        CrewCard* card = crewCards_.take(shown[i].site.id);
        if (card) {
            card->setCrew(shown[i]);
            crewsLayout_->removeWidget(card);
        } else {
            // The parent is the page body, reached through the empty card, which was created with
            // it.
            card = new CrewCard(c, shown[i], emptyMonth_->parentWidget());
        }
        crewsLayout_->insertWidget(i, card);
        card->show();
        kept.insert(shown[i].site.id, card);
    }
    for (CrewCard* gone : std::as_const(crewCards_)) {
        // Out of the layout first, so that crewCards() does not return a card that is only waiting
        // to be deleted.
        crewsLayout_->removeWidget(gone);
        gone->hide();
        gone->deleteLater();
    }
    crewCards_ = std::move(kept);
}

QString ForemanConsole::greeting() const { return greeting_->sourceText(); }
QString ForemanConsole::monthLabel() const { return monthLabel_->sourceText(); }
QString ForemanConsole::approvalsHeading() const { return approvalsHeading_->sourceText(); }

// Reads the layout rather than the map, because the map has no order. Rows waiting for deletion
// have already left the layout and are not included.
QList<MemberRow*> ForemanConsole::approvalRows() const {
    QList<MemberRow*> out;
    for (int i = 0; i < approvalRows_->count(); ++i)
        if (auto* row = qobject_cast<MemberRow*>(approvalRows_->itemAt(i)->widget())) out << row;
    return out;
}

// Top to bottom as on the page, and after filtering; an empty month or a search without a match
// gives an empty list.
QList<CrewCard*> ForemanConsole::crewCards() const {
    QList<CrewCard*> out;
    for (int i = 0; i < crewsLayout_->count(); ++i)
        if (auto* card = qobject_cast<CrewCard*>(crewsLayout_->itemAt(i)->widget())) out << card;
    return out;
}
