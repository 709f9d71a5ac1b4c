/*
 * Lets an administrator search the firms and accounts of the whole service, act on them, and write
 * messages from a third tab. Watched providers deliver the data; showFirms() and showPeople()
 * filter it by the search text and update keyed rows, and showMessages() then sets the spinner,
 * failure card and empty text for the current tab. Row actions call the repository and afterwards
 * refresh(), so a change reaches the screen through newly fetched lists, not by editing a row.
 * Because that can replace the very row that started the action, the code after an await relies on
 * the console, guarded by a pointer, or on copies.
 */
#include "features/platform/presentation/platform_console.h"

#include "async/task.h"
#include "core/l10n/providers.h"
#include "core/utils/date_format.h"
#include "core/utils/money_format.h"
#include "core/widgets/app_card.h"
#include "core/widgets/app_pill.h"
#include "core/widgets/card_row.h"
#include "core/widgets/error_view.h"
#include "core/widgets/list_page.h"
#include "core/widgets/stat_strip.h"
#include "features/auth/data/providers.h"
#include "features/platform/data/providers.h"
#include "features/platform/presentation/broadcast_panel.h"
#include "features/platform/presentation/company_dialogs.h"
#include "features/platform/presentation/reload_company_scoped_data.h"
#include "routing/app_router.h"
#include "ui/buttons.h"
#include "ui/controls.h"
#include "ui/flow_layout.h"
#include "ui/icons.h"
#include "ui/progress.h"
#include "ui/snack_bar.h"
#include "ui/text.h"
#include "ui/theme.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A small icon in the muted colour and a figure.
QWidget* metricBox(const QString& icon, const QString& text, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(new ui::IconView(icon, 16, ui::ColorRole::onSurfaceVariant, box));
    row->addWidget(new ui::Text(text, ui::TextRole::bodySmall, box));
    return box;
}

}  // namespace

// Any role other than the two named here is shown as a worker, an unknown or empty one included.
QString roleLabel(const AppL10n& l, const QString& role) {
    if (role == u"admin") return u"Administrator"_s;
    if (role == u"foreman") return l.pick(u"Vorarbeiter"_s, u"Foreman"_s, u"Kryepunëtor"_s);
    return l.pick(u"Mitarbeiter"_s, u"Worker"_s, u"Punëtor"_s);
}

// Any status other than pending or blocked reads as active; the pill's tone in PersonRow falls
// back to the success colour in the same way.
QString statusLabel(const AppL10n& l, const QString& status) {
    if (status == u"pending") return l.pick(u"Wartet"_s, u"Waiting"_s, u"Në pritje"_s);
    if (status == u"blocked") return l.pick(u"Gesperrt"_s, u"Blocked"_s, u"Bllokuar"_s);
    return l.pick(u"Aktiv"_s, u"Active"_s, u"Aktiv"_s);
}

// ------------------------------------------------------------------ console

PlatformConsole::PlatformConsole(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), watcher_(container), l10n_(container.read(appL10nProvider)) {
    setObjectName(u"platformConsole"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    auto* header = new QWidget();
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(16);
    auto* titles = new QVBoxLayout();
    titles->setSpacing(2);
    title_ = new ui::Text(QString(), ui::TextRole::headlineSmall, header);
    subtitle_ = new ui::Text(QString(), ui::TextRole::bodySmall, header);
    subtitle_->setColorRole(ui::ColorRole::onSurfaceVariant);
    subtitle_->setElide(true);
    titles->addWidget(title_);
    titles->addWidget(subtitle_);
    headerRow->addLayout(titles, 1);
    auto* refresh = ui::makeIconButton(u"refresh"_s, QString(), header);
    refresh->setObjectName(u"consoleRefresh"_s);
    // The local button hides the member function of the same name, hence the explicit this.
    connect(refresh, &QToolButton::clicked, this, [this] { this->refresh(); });
    refreshButton_ = refresh;
    headerRow->addWidget(refresh);

    stats_ = new StatStrip();

    // The labels are empty here and filled by retext(). The order is fixed: selectTab() and the
    // code that reads tab_ count 0 as firms, 1 as accounts and 2 as messages.
    tabs_ = new ui::SegmentedButton({{QString(), {}}, {QString(), {}}, {QString(), {}}});
    tabs_->setShowCheckmark(false);
    // Set before the signal is connected, so this first selection does not run selectTab() while
    // the pages are still missing.
    tabs_->setSelected(0);
    connect(tabs_, &ui::SegmentedButton::selectionChanged, this, [this](int index) { selectTab(index); });

    // Firms and accounts share one page and one set of messages; the broadcast panel is added as a
    // second page only while its tab is chosen.
    content_ = new QStackedWidget();
    listPage_ = new QWidget(content_);
    auto* list = new QVBoxLayout(listPage_);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(10);
    // A failed fetch: said above the rows the list still holds, or alone.
    failure_ = new ui::Text(QString(), ui::TextRole::bodySmall);
    failure_->setColorRole(ui::ColorRole::error);
    failure_->setWordWrap(true);
    failureCard_ = new AppCard({.child = failure_}, listPage_);
    failureCard_->setObjectName(u"consoleFailure"_s);
    // Starts hidden; from then on showMessages() alone decides whether it is seen.
    failureCard_->hide();
    list->addWidget(failureCard_);
    spinner_ = new ui::CircularProgress(32, 3, listPage_);
    list->addWidget(spinner_, 0, Qt::AlignHCenter);
    empty_ = new ui::Text(QString(), ui::TextRole::bodySmall, listPage_);
    empty_->setAlignment(Qt::AlignCenter);
    empty_->hide();
    list->addWidget(empty_);
    // The rows are kept by firm and by account (KeyedRows): a firm's busy
    // state outlives a search or a refresh that makes its row anew.
    const auto rowsBox = [this, list](QVBoxLayout*& layout) {
        // Both boxes go into the same column, one below the other, and selectTab() shows one of
        // them at a time. The row layout is handed back through the reference parameter, since the
        // keyed rows are inserted there.
        auto* box = new QWidget(listPage_);
        layout = new QVBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(10);
        list->addWidget(box);
        return box;
    };
    firmBox_ = rowsBox(firmList_);
    personBox_ = rowsBox(personList_);
    personBox_->hide();
    content_->addWidget(listPage_);

    auto* page = new ListPage({.frame = ListPage::Frame::body,
                               .header = header,
                               .search = ListPage::Search{.name = u"consoleSearch"_s,
                                                          .onChange =
                                                              [this](const QString& text) {
                                                                  // One search text serves both lists, and both are
                                                                  // filtered on each change, so switching between the
                                                                  // tabs needs no filtering of its own.
                                                                  searchText_ = text;
                                                                  showFirms();
                                                                  showPeople();
                                                              }},
                               .controls = {stats_, {tabs_, Qt::AlignLeft}, ListPage::searchSlot},
                               .rows = content_,
                               .bottomPadding = 0},
                              this);
    // Kept because selectTab() hides the field on the messages tab and retext() gives it the hint
    // for the current list.
    search_ = page->searchField();
    outer->addWidget(page);

    // The stored language must be replaced first, as the three calls after it read l10n_. The rows
    // carry the locale in their keys, so a change of language makes them anew.
    watcher_.watch(appL10nProvider, [this](const AppL10n& l10n) {
        l10n_ = l10n;
        retext();
        showFirms();
        showPeople();
    });
    watcher_.watch(platformOverviewProvider, [this](const state::AsyncValue<PlatformOverview>& v) {
        // Loading or failed: the all-zero figures.
        const PlatformOverview o = v.valueOrNull().value_or(PlatformOverview{});
        // The first tile shows active firms against all firms, such as "3/5".
        stats_->setTiles({{.icon = u"domain"_s,
                           .label = l10n_.pick(u"Aktive Betriebe"_s, u"Active firms"_s, u"Firma aktive"_s),
                           .value = u"%1/%2"_s.arg(o.activeCompanies).arg(o.companies)},
                          {.icon = u"group"_s,
                           .label = l10n_.pick(u"Nutzer"_s, u"Users"_s, u"Përdorues"_s),
                           .value = QString::number(o.people)},
                          {.icon = u"receipt_long"_s,
                           .label = l10n_.pick(u"Fakturiert"_s, u"Invoiced"_s, u"Faturuar"_s),
                           .value = formatPrice(l10n_, o.invoiced)}});
    });
    // firms_ is empty until the first delivery, which showMessages() counts as loading. The
    // accounts below work the same way.
    watcher_.watch(platformCompaniesProvider, [this](const state::AsyncValue<QList<PlatformCompany>>& v) {
        firms_ = v;
        showFirms();
    });
    watcher_.watch(platformPeopleProvider, [this](const state::AsyncValue<QList<PlatformPerson>>& v) {
        people_ = v;
        showPeople();
    });
    // The accounts depend on who is signed in, because the user's own row has its block button
    // disabled.
    watcher_.watch(currentUserProvider, [this](const std::optional<AppUser>&) { showPeople(); });
}

PlatformConsole::~PlatformConsole() = default;

// Marks the four providers as stale and returns at once. The new data arrives later through the
// watchers set up in the constructor, which then update the tiles and rows.
void PlatformConsole::refresh() {
    auto& c = watcher_.container();
    c.invalidate(platformViewingCompanyProvider);
    c.invalidate(platformOverviewProvider);
    c.invalidate(platformCompaniesProvider);
    c.invalidate(platformPeopleProvider);
}

QList<PlatformConsole::FirmRow*> PlatformConsole::firmRows() const { return firmRows_.rows(); }
QList<PlatformConsole::PersonRow*> PlatformConsole::personRows() const { return personRows_.rows(); }

// What stands in place of rows: the empty text first, else a failure, but only if the list has no
// rows. A failure above existing rows is reported by failureText() instead.
QString PlatformConsole::listMessage() const {
    if (!empty_->isHidden()) return empty_->sourceText();
    const bool noRows = tab_ == 0 ? firmRows_.rows().isEmpty() : personRows_.rows().isEmpty();
    if (!failureCard_->isHidden() && noRows) return failure_->sourceText();
    return QString();
}

QString PlatformConsole::failureText() const { return failureCard_->isHidden() ? QString() : failure_->sourceText(); }

void PlatformConsole::selectTab(int tab) {
    // Choosing the tab already shown changes nothing (the broadcast panel
    // keeps what was typed).
    if (tab == tab_) return;
    tab_ = tab;
    // The messages tab has nothing to search. The text typed so far stays and applies again on
    // return.
    search_->setVisible(tab != 2);
    if (tab == 2) {
        // The panel starts afresh each time the tab is chosen.
        if (broadcast_) broadcast_->deleteLater();
        // The stack is the parent, so the panel goes with the console even if no other tab is
        // chosen again.
        broadcast_ = new BroadcastPanel(watcher_.container(), content_);
        content_->addWidget(broadcast_);
        content_->setCurrentWidget(broadcast_);
        // The list page is left as it is; its texts and messages are brought up to date when a
        // list tab is chosen.
        return;
    }
    // Leaving the tab drops the panel with whatever was typed. The pointer is cleared at once,
    // since the widget itself lives on until the event loop deletes it.
    if (broadcast_) {
        broadcast_->deleteLater();
        broadcast_ = nullptr;
    }
    content_->setCurrentWidget(listPage_);
    firmBox_->setVisible(tab == 0);
    personBox_->setVisible(tab == 1);
    // The search hint depends on the tab, so the texts are set again after tab_ has changed.
    retext();
    // Spinner, failure and empty text are shared by both lists and still describe the one shown
    // before.
    showMessages();
}

// The firms that match the search, each row kept while what it shows of its
// firm is unchanged.
void PlatformConsole::showFirms() {
    // Stays empty while no list has arrived, which removes all rows.
    QList<PlatformCompany> shown;
    if (firms_)
        for (const PlatformCompany& firm : firms_->valueOrNull().value_or(QList<PlatformCompany>{}))
            if (firm.matches(searchText_)) shown.append(firm);
    // The id tells which row belongs to which firm, and shownKey() whether that row is still
    // right. Only a firm that is new or looks different gets a row from the last function.
    firmRows_.update(
        firmList_, shown, [](const PlatformCompany& f) { return f.id; },
        [this](const PlatformCompany& f) { return FirmRow::shownKey(f, l10n_); },
        [this](const PlatformCompany& f) {
            auto* row = new FirmRow(this, watcher_.container(), f);
            // A row made while an action runs on its firm must start out busy, or its buttons
            // could be pressed a second time.
            row->setBusy(busyFirms_.contains(f.id));
            return row;
        });
    // The messages belong to the current tab, so a firm list that arrives while another tab is
    // open must not change them.
    if (tab_ == 0) showMessages();
}

void PlatformConsole::showPeople() {
    QList<PlatformPerson> shown;
    if (people_)
        for (const PlatformPerson& person : people_->valueOrNull().value_or(QList<PlatformPerson>{}))
            if (person.matches(searchText_)) shown.append(person);
    const std::optional<AppUser> me = watcher_.read(currentUserProvider);
    // Empty when nobody is signed in. It goes into the rows' keys, so signing in as someone else
    // renews both the old user's row and the new one's.
    const QString myId = me ? me->id : QString();
    personRows_.update(
        personList_, shown, [](const PlatformPerson& p) { return p.id; },
        [this, myId](const PlatformPerson& p) { return PersonRow::shownKey(p, l10n_, myId); },
        [this](const PlatformPerson& p) { return new PersonRow(this, watcher_.container(), p); });
    if (tab_ == 1) showMessages();
}

// Spinner, failure and empty text of the list of the current tab.
void PlatformConsole::showMessages() {
    if (tab_ == 2) return;
    // These defaults hold until the provider has delivered something: a spinner, no failure and no
    // empty text.
    bool loading = true;
    std::exception_ptr error;
    bool none = true;
    if (tab_ == 0 && firms_) {
        // The spinner is for a list that has neither a value nor an error yet. During a refresh
        // the old rows stay without it.
        loading = firms_->isLoading() && !firms_->hasValue() && !firms_->hasError();
        // Can be set together with a value, when a refresh fails after an earlier success; the
        // card then stands above the old rows.
        error = firms_->error();
        none = firmRows_.rows().isEmpty();
    }
    if (tab_ == 1 && people_) {
        loading = people_->isLoading() && !people_->hasValue() && !people_->hasError();
        error = people_->error();
        none = personRows_.rows().isEmpty();
    }
    // Guards the empty text: after a failed first load there are no rows either, but that does not
    // mean there are no firms, so only the failure is shown.
    const bool hasValue = tab_ == 0 ? firms_ && firms_->hasValue() : people_ && people_->hasValue();
    spinner_->setVisible(loading);
    failureCard_->setVisible(!loading && error);
    if (!loading && error) failure_->setText(l10n_.somethingWentWrong() + u" — "_s + errorText(error));
    // The rows are counted after filtering, so a search that matches nothing brings up this text
    // as well.
    empty_->setVisible(!loading && hasValue && none);
    empty_->setText(tab_ == 0 ? l10n_.pick(u"Noch keine Betriebe."_s, u"No firms yet."_s, u"Ende asnjë firmë."_s)
                              : l10n_.pick(u"Noch keine Konten."_s, u"No accounts yet."_s, u"Ende asnjë llogari."_s));
}

// Runs one action on a firm, with its row busy meanwhile, then fetches everything again or reports
// the error. Both parameters are taken by value on purpose: the action is a lambda that is itself
// a coroutine, and its captures live in the function object, which must stay in this frame until
// the await is over.
QCoro::Task<void> PlatformConsole::runOnFirm(QString firmId, std::function<QCoro::Task<void>()> action) {
    // The console may be closed while the service is still answering. The action then runs to its
    // end, but nothing here touches the console any more.
    QPointer<PlatformConsole> self = this;
    setFirmBusy(firmId, true);
    try {
        auto acting = action();
        co_await std::move(acting);
        // Only starts the new fetch. The firm is released below without waiting for it, so the old
        // row can be usable for a moment before its replacement comes.
        if (self) refresh();
    } catch (...) {
        // Shown by the console: the row may have been made anew or hidden
        // by a search meanwhile.
        if (self) {
            // An older message is removed first, so that the new one does not have to wait behind
            // it.
            ui::hideSnackBars(this);
            ui::showSnackBar(this, errorText(std::current_exception()));
        }
    }
    // Reached after success and failure alike; without it the firm's buttons would stay disabled.
    if (self) setFirmBusy(firmId, false);
}

// The set is the lasting record and the row only mirrors it. If a search has hidden the firm, the
// loop finds no row, and showFirms() reads the set when it makes one again.
void PlatformConsole::setFirmBusy(const QString& firmId, bool busy) {
    if (busy) busyFirms_.insert(firmId);
    else busyFirms_.remove(firmId);
    for (FirmRow* row : firmRows_.rows())
        if (row->firm().id == firmId) row->setBusy(busy);
}

// Sets the texts that live as long as the console. The rows are not touched here: they take their
// language when they are made.
void PlatformConsole::retext() {
    const AppL10n& l = l10n_;
    title_->setText(l.pick(u"Plattform"_s, u"Platform"_s, u"Platforma"_s));
    subtitle_->setText(l.pick(u"Alle Betriebe und alle Konten des Dienstes"_s, u"Every firm and every account of the service"_s,
                              u"Të gjitha firmat dhe të gjitha llogaritë e shërbimit"_s));
    refreshButton_->setToolTip(l.pick(u"Aktualisieren"_s, u"Refresh"_s, u"Rifresko"_s));
    // The button shows only an icon, so a screen reader needs the tooltip's text as its name.
    refreshButton_->setAccessibleName(refreshButton_->toolTip());
    // In the order of the tabs, as the index below picks the segment.
    const QString names[] = {l.pick(u"Betriebe"_s, u"Firms"_s, u"Firmat"_s),
                             l.pick(u"Konten"_s, u"Accounts"_s, u"Llogaritë"_s),
                             l.pick(u"Nachrichten"_s, u"Messages"_s, u"Mesazhet"_s)};
    for (int i = 0; i < 3; ++i) {
        tabs_->segment(i)->setText(names[i]);
        tabs_->segment(i)->setAccessibleName(names[i]);
    }
    search_->setPlaceholderText(tab_ == 0 ? l.pick(u"Betrieb, Inhaber oder Ort suchen …"_s,
                                                    u"Search firm, owner or city …"_s,
                                                    u"Kërko firmë, pronar ose qytet …"_s)
                                          : l.pick(u"Name, E-Mail oder Betrieb suchen …"_s,
                                                   u"Search name, email or firm …"_s,
                                                   u"Kërko emër, email ose firmë …"_s));
    search_->setAccessibleName(search_->placeholderText());
}

// ------------------------------------------------------------------ firm row

PlatformConsole::FirmRow::FirmRow(PlatformConsole* console, state::ProviderContainer& container, PlatformCompany firm)
    : CardRow(QBoxLayout::TopToBottom, 8, console), console_(console), container_(container), firm_(std::move(firm)) {
    // Read once for this row. A change of language does not update it but replaces it, through the
    // locale in shownKey().
    const AppL10n l = container.read(appL10nProvider);
    QWidget* body = this->body();
    QBoxLayout* column = bodyLayout();

    auto* top = new QHBoxLayout();
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    auto* titleLine = new QHBoxLayout();
    titleLine->setSpacing(8);
    // A nameless firm is shown as a dash, so the title line keeps its height and stays visible as
    // part of the card.
    title_ = new ui::Text(firm_.name.trimmed().isEmpty() ? u"—"_s : firm_.name, ui::TextRole::titleMedium, body);
    // A long name ends in "…" and the facts wrap: on a narrow window they
    // would otherwise widen the whole page beyond the window.
    title_->setElide(true);
    titleLine->addWidget(title_);
    if (!firm_.isActive)
        titleLine->addWidget(new AppPill({.label = l.pick(u"Deaktiviert"_s, u"Deactivated"_s, u"E çaktivizuar"_s),
                                          .tone = PillTone::danger},
                                         body));
    // Takes the free width, so that the pill stands right behind the name and not at the far edge.
    titleLine->addStretch(1);
    texts->addLayout(titleLine);
    QStringList facts;
    for (const QString& f : {firm_.ownerEmailAddress, firm_.city, firm_.industry})
        if (!f.isEmpty()) facts << f;
    facts_ = new ui::Text(facts.join(u" · "_s), ui::TextRole::bodySmall, body);
    facts_->setColorRole(ui::ColorRole::onSurfaceVariant);
    facts_->setWordWrap(true);
    texts->addWidget(facts_);
    top->addLayout(texts, 1);
    spinner_ = new ui::CircularProgress(18, 2, body);
    // Hidden, it takes no room; setBusy() shows it.
    spinner_->hide();
    top->addWidget(spinner_, 0, Qt::AlignTop);
    column->addLayout(top);

    auto* line = new QWidget(body);
    auto* flow = new ui::FlowLayout(line, 14, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    // Each text is also kept in metrics_, in the order shown, so the figures can be read back
    // without searching the widgets.
    const auto addMetric = [&](const QString& icon, const QString& text) {
        flow->addWidget(metricBox(icon, text, line));
        metrics_ << text;
    };
    addMetric(u"group"_s, QString::number(firm_.people));
    addMetric(u"location_on"_s, QString::number(firm_.sites));
    addMetric(u"list"_s, QString::number(firm_.entries));
    addMetric(u"receipt_long"_s, QString::number(firm_.invoices));
    if (firm_.createdAt) addMetric(u"schedule"_s, formatShortDate(l, firm_.createdAt->date()));
    auto* open = ui::makeButton(ui::ButtonVariant::outlined, l.pick(u"Betrieb öffnen"_s, u"Open firm"_s, u"Hap firmën"_s),
                                u"login"_s, 18, line);
    open->setAccessibleName(open->text());
    // The button offers the opposite of the present state: an active firm can be deactivated, in
    // the danger colour, and an inactive one activated, as the more prominent filled button.
    QPushButton* active;
    if (firm_.isActive) {
        active = ui::makeButton(ui::ButtonVariant::text, l.pick(u"Deaktivieren"_s, u"Deactivate"_s, u"Çaktivizo"_s),
                                u"block"_s, 18, line);
        ui::setDanger(active, true);
    } else {
        active = ui::makeButton(ui::ButtonVariant::filled, l.pick(u"Aktivieren"_s, u"Activate"_s, u"Aktivizo"_s),
                                u"play_arrow"_s, 18, line);
    }
    active->setAccessibleName(active->text());
    auto* remove = ui::makeIconButton(u"delete"_s, l.pick(u"Firma löschen"_s, u"Delete firm"_s, u"Fshi firmën"_s), line);
    remove->setIcon(ui::symbolIcon(u"delete"_s, ui::ColorRole::error));
    flow->addWidget(open);
    flow->addWidget(active);
    flow->addWidget(remove);
    column->addWidget(line);
    // Kept so that setBusy() can lock the three actions together.
    open_ = open;
    active_ = active;
    delete_ = remove;

    // The dialog gets the console as its parent, not this row, so it stays open when a refresh
    // replaces the row beneath it.
    placeCard({.onTap = [this] {
        async::spawn(showCompanyDetail(console_, container_, firm_.id), u"firm detail"_s);
    }});

    connect(open, &QPushButton::clicked, this, [this] { async::spawn(openFirm(), u"open firm"_s); });
    // The state is that of the firm when the row was made. That is enough, because isActive is
    // part of the key and a change brings a new row.
    connect(active, &QPushButton::clicked, this,
            [this] { async::spawn(setActive(!firm_.isActive), u"firm state"_s); });
    connect(remove, &QToolButton::clicked, this, [this] { async::spawn(deleteFirm(), u"delete firm"_s); });
}

// Joins what the row shows of its firm, and the language, into one string; the row is kept while
// this string stays the same. A field newly shown in the row must be added here, or a change to it
// would not appear. The separator is a control character that ordinary text does not contain, so
// "ab" and "c" differ from "a" and "bc".
QString PlatformConsole::FirmRow::shownKey(const PlatformCompany& f, const AppL10n& l) {
    return QStringList{l.localeName(), f.name, f.isActive ? u"1"_s : u"0"_s, f.ownerEmailAddress, f.city, f.industry,
                       QString::number(f.people), QString::number(f.sites), QString::number(f.entries),
                       QString::number(f.invoices), f.createdAt ? f.createdAt->toString(Qt::ISODate) : QString()}
        .join(QChar(0x1f));
}

QString PlatformConsole::FirmRow::titleText() const { return title_->sourceText(); }
QString PlatformConsole::FirmRow::factsText() const { return facts_->sourceText(); }

void PlatformConsole::FirmRow::setBusy(bool busy) {
    busy_ = busy;
    spinner_->setVisible(busy);
    // Only the buttons are locked. A tap on the card still opens the detail, which just reads.
    for (QWidget* w : {open_, active_, delete_}) w->setEnabled(!busy);
}

QCoro::Task<void> PlatformConsole::FirmRow::openFirm() {
    // Refers to the container itself, not to this row's member, so it stays usable after the row
    // is gone.
    auto& c = container_;
    const QString id = firm_.id;
    // Captures the container and a copy of the id but not this, because a refresh or a search may
    // delete the row before the action is finished.
    auto running = console_->runOnFirm(id, [&c, id]() -> QCoro::Task<void> {
        auto repository = c.read(platformRepositoryProvider);
        auto opening = repository->openCompany(id);
        co_await std::move(opening);
        // The service now answers for the opened firm: whatever is on screen,
        // every firm-scoped list must be fetched again.
        reloadCompanyScopedData(c);
        // Comes after the reload, so the home page does not open on lists of the firm viewed
        // before. If opening failed, the exception has already left this function and the console
        // stays on screen.
        c.read(goRouterProvider)->goNamed(u"home"_s);
    });
    co_await std::move(running);
}

QCoro::Task<void> PlatformConsole::FirmRow::setActive(bool active) {
    auto& c = container_;
    const QString id = firm_.id;
    // Nothing is changed in the row itself. The refresh that follows brings the firm with its new
    // state, and the differing key replaces the row and its button.
    auto running = console_->runOnFirm(id, [&c, id, active]() -> QCoro::Task<void> {
        auto repository = c.read(platformRepositoryProvider);
        auto setting = repository->setCompanyActive(id, active);
        co_await std::move(setting);
    });
    co_await std::move(running);
}

QCoro::Task<void> PlatformConsole::FirmRow::deleteFirm() {
    // The console stays while this row goes with the refreshed list.
    QPointer<PlatformConsole> console = console_;
    // Copied before the wait: afterwards the row, and container_ with it, may no longer exist.
    const AppL10n l = container_.read(appL10nProvider);
    // The dialog takes its own copy of the firm and is owned by the console. It locks itself and
    // shows its own errors, so runOnFirm() is not needed here.
    auto asking = confirmDeleteCompany(console_, container_, firm_);
    const bool deleted = co_await std::move(asking);
    // Covers a cancelled dialog as well as a console that was closed meanwhile; in both cases
    // there is nothing to refresh or report.
    if (!deleted || !console) co_return;
    console->refresh();
    ui::hideSnackBars(console);
    ui::showSnackBar(console, l.pick(u"Firma gelöscht"_s, u"Firm deleted"_s, u"Firma u fshi"_s));
}

// ------------------------------------------------------------------ person row

PlatformConsole::PersonRow::PersonRow(PlatformConsole* console, state::ProviderContainer& container,
                                      PlatformPerson person)
    : CardRow(QBoxLayout::LeftToRight, 12, console), console_(console), container_(container), person_(std::move(person)) {
    const AppL10n l = container.read(appL10nProvider);
    QWidget* body = this->body();
    QBoxLayout* row = bodyLayout();
    auto* who = new QVBoxLayout();
    who->setSpacing(0);
    // An account without a name shows its e-mail here too, so the line in bold is not left blank
    // by a missing name.
    name_ = new ui::Text(person_.fullName.trimmed().isEmpty() ? person_.email : person_.fullName,
                         ui::TextRole::bodyMedium, body);
    name_->setWeightOverride(600);
    name_->setElide(true);
    auto* email = new ui::Text(person_.email, ui::TextRole::bodySmall, body);
    email->setColorRole(ui::ColorRole::onSurfaceVariant);
    email->setElide(true);
    who->addWidget(name_);
    who->addWidget(email);
    // Name, firm and role share the free width as 4 to 3 to 2; the pill and the button keep their
    // own widths. Equal shares on every row are what makes the columns line up.
    row->addLayout(who, 4);
    auto* firm = new ui::Text(person_.firmName, ui::TextRole::bodySmall, body);
    firm->setElide(true);
    row->addWidget(firm, 3);
    auto* role = new ui::Text(roleLabel(l, person_.role), ui::TextRole::bodySmall, body);
    // Every row's role column is at least as wide as the longest role, so
    // that the columns line up on a narrow window too.
    int roleWidth = 0;
    // Measured with the label's own font and in the current language, since the longest role
    // differs between languages.
    for (const QString& r : {u"admin"_s, u"foreman"_s, u"worker"_s})
        roleWidth = std::max(roleWidth, role->fontMetrics().horizontalAdvance(roleLabel(l, r)));
    role->setMinimumWidth(roleWidth);
    row->addWidget(role, 2);
    status_ = statusLabel(l, person_.status);
    const PillTone tone = person_.status == u"pending"   ? PillTone::accent
                          : person_.status == u"blocked" ? PillTone::danger
                                                         : PillTone::success;
    // The pill and the button get the room of the widest status and action,
    // so that firm and role stand in one column on every row.
    auto* pill = new AppPill({.label = status_, .tone = tone}, body);
    int pillWidth = 0;
    for (const QString& status : {u"active"_s, u"pending"_s, u"blocked"_s}) {
        // Made only to be measured and never shown; it is destroyed at the end of each pass.
        AppPill probe({.label = statusLabel(l, status)});
        pillWidth = std::max(pillWidth, probe.sizeHint().width());
    }
    row->addWidget(pill);
    // Fills up what this row's pill lacks against the widest one: at 60 px against 80, 20 px are
    // added. The pill itself is not stretched.
    row->addSpacing(std::max(0, pillWidth - pill->sizeHint().width()));
    // Pending and blocked accounts get the same button, since approving makes either of them
    // active.
    const bool active = person_.status == u"active";
    const QString block = l.pick(u"Sperren"_s, u"Block"_s, u"Blloko"_s);
    const QString approve = l.pick(u"Freischalten"_s, u"Approve"_s, u"Aprovo"_s);
    auto* action = ui::makeButton(ui::ButtonVariant::text, active ? block : approve, {}, 18, body);
    if (active) ui::setDanger(action, true);
    // The font must be final before the text is measured in the next step.
    action->ensurePolished();
    // The width of the other action's text plus the button's own padding, which is its hint less
    // its text. With a text of 40 px, a hint of 64 and another text of 90, the minimum is 90 + 24
    // = 114, as wide as the button with the longer text.
    action->setMinimumWidth(action->fontMetrics().horizontalAdvance(active ? approve : block) +
                            action->sizeHint().width() -
                            action->fontMetrics().horizontalAdvance(action->text()));
    action->setAccessibleName(action->text());
    // The administrator never locks himself out.
    const std::optional<AppUser> me = container.read(currentUserProvider);
    // Applies only while the account is active, when the button would block it. The check is made
    // once, which is why shownKey() marks the user's own row.
    if (active && me && me->id == person_.id) action->setEnabled(false);
    row->addWidget(action);
    action_ = action;
    // No tap action, as an account has no detail to open.
    placeCard({});
    connect(action, &QPushButton::clicked, this, [this] { async::spawn(changeStatus(), u"account status"_s); });
}

// Works like the key of a firm's row. The user's id goes in only as a mark on his own row, so a
// change of user renews just the rows it concerns and not the whole list.
QString PlatformConsole::PersonRow::shownKey(const PlatformPerson& p, const AppL10n& l, const QString& myId) {
    return QStringList{l.localeName(), p.fullName, p.email, p.firmName, p.role, p.status,
                       p.id == myId ? u"me"_s : QString()}
        .join(QChar(0x1f));
}

QString PlatformConsole::PersonRow::nameText() const { return name_->sourceText(); }
QString PlatformConsole::PersonRow::statusText() const { return status_; }

// Switches the account between active and blocked, then has the console fetch the lists again. The
// row's own texts are left alone: the new status changes its key and so brings a new row.
QCoro::Task<void> PlatformConsole::PersonRow::changeStatus() {
    // The row may be replaced during the call, so after the await only this pointer and the local
    // copies are used.
    QPointer<PlatformConsole> console = console_;
    const AppL10n l = container_.read(appL10nProvider);
    // Pending counts as not active, so the same step approves a new account and unblocks a blocked
    // one.
    const QString status = person_.status == u"active" ? u"blocked"_s : u"active"_s;
    auto repository = container_.read(platformRepositoryProvider);
    try {
        auto setting = repository->setPersonStatus(person_.id, status);
        co_await std::move(setting);
        if (console) console->refresh();
    } catch (...) {
        // The change did not happen: say so instead of looking done.
        if (!console) co_return;
        ui::hideSnackBars(console);
        ui::showSnackBar(console, l.somethingWentWrong() + u" — "_s + errorText(std::current_exception()));
    }
}
