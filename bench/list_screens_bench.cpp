// The long-list screens of a firm with a big month, opened as the app opens them: the whole app
// on the in-memory store, signed in as the demo foreman, 1280 x 820 (the site log's cards at
// 800 wide), the router going to the screen's location, until the screen holds every row (the
// lists make only the rows near the view) and its first frame is painted. Each screen in the light and in the dark theme, next to its floor
// in the same run: a bare widget list (a scroll area holding one plain label per row) showing
// the same texts in a window of the same size.
//
//   site log (table and cards)  2,000 rows of one site
//   month overview              300 sites of the month
//   invoice book                5,000 invoices of the month
//   customers                   10,000 customers
//   receipts                    2,000 receipts of the month
//
// Goals, per screen and theme: time to the first painted frame at most 2x the bare list's;
// peak memory at most 1.5x the dark theme's. The times are medians of opening the screen again
// and again in this process (no process start on either side); the memory figures are the peaks
// of fresh processes that open one screen once (bench_support::runChild measures each alone).
//
// Usage: list_screens_bench [benchmark flags]
//        list_screens_bench --open <screen> <light|dark>   (the child: open once, print the time)
#include "app/run_app.h"
#include "app/veltrano_app.h"
#include "core/l10n/app_l10n.h"
#include "core/preferences/providers.h"
#include "core/utils/date_format.h"
#include "core/utils/duration_format.h"
#include "core/utils/money_format.h"
#include "features/auth/data/demo_accounts.h"
#include "features/auth/presentation/auth_field.h"
#include "features/auth/presentation/sign_in_screen.h"
#include "features/customers/data/providers.h"
#include "features/customers/presentation/customers_screen.h"
#include "features/entries/data/providers.h"
#include "features/home/presentation/home_hub_screen.h"
#include "features/invoices/data/providers.h"
#include "features/invoices/presentation/invoices_screen.h"
#include "features/receipts/data/providers.h"
#include "features/receipts/presentation/receipts_screen.h"
#include "features/sites/data/providers.h"
#include "features/sites/presentation/month_screen.h"
#include "features/sites/presentation/site_log_cards.h"
#include "features/sites/presentation/site_log_screen.h"
#include "features/sites/presentation/site_log_table.h"
#include "routing/app_router.h"
#include "support/child_process.h"
#include "support/median_reporter.h"
#include "support/spin.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// Times how long the long-list screens take to open and paint, and compares each with a plain
// scroll area of labels. A table of screens supplies the parts: how to fill the store, where to
// navigate, when the screen counts as shown and which texts the plain list gets. In the normal run
// one signed-in app, filled once with all the data, serves every screen benchmark, and the summary
// follows at the end. For the memory figures the program starts itself again with --open, and that
// child fills only one screen's data, opens it once and prints the time.
constexpr int siteLogRows = 2000;
constexpr int monthSites = 300;
// Gives the month overview 300 x 3 = 900 entries to sum up.
constexpr int rowsPerMonthSite = 3;
constexpr int invoiceCount = 5000;
constexpr int customerCount = 10000;
constexpr int receiptCount = 2000;
// The stored site, its rows and the route of the site log all use this id; they must agree or the
// screen finds no rows.
const QString bigSiteId = u"bench-big-site"_s;

// The data and the routes take their month from here, so what is stored falls in the month the
// screens are sent to.
QDate today() { return QDate::currentDate(); }

// ---- the data ---------------------------------------------------------------------------

Site bigSite() { return Site{.id = bigSiteId, .name = u"Wohnanlage Am Hang, Haus A-D"_s, .year = today().year(), .month = today().month()}; }

// Builds the same row for the same arguments on a given day, which lets the bare list recreate the
// texts without reading the store. The site id is part of the row and shift ids, so row 0 of two
// sites does not collide.
WorkEntry siteLogRow(int i, const QString& siteId) {
    const QDate first(today().year(), today().month(), 1);
    // The days wrap at the end of the month: with 30 days, row 29 falls on the 30th and row 30 on
    // the 1st again.
    WorkEntry row{.id = u"%1-row-%2"_s.arg(siteId).arg(i), .siteId = siteId,
                  .date = first.addDays(i % first.daysInMonth())};
    // The shifts start at 420, 435 and 450 minutes and end at 990 with a 30 minute break, so they
    // last 540, 525 and 510 minutes net, 1575 together. Row 6 gets Person 6, 7 and 8.
    for (int s = 0; s < 3; ++s)
        row.shifts.append(WorkerShift{.id = u"%1-shift-%2-%3"_s.arg(siteId).arg(i).arg(s),
                                      .workerName = u"Person %1"_s.arg(s + i % 7), .startMinutes = 420 + s * 15,
                                      .endMinutes = 990, .breakMinutes = 30,
                                      .note = s == 0 ? u"Schalung Ostwand"_s : QString()});
    row.description = u"Rohbau Erdgeschoss, Vorbereitung Estrich, Abschnitt %1"_s.arg(i);
    return row;
}

Site monthSite(int i) {
    return Site{.id = u"bench-site-%1"_s.arg(i), .name = u"Baustelle %1, Hauptstraße %2"_s.arg(i).arg(1 + i % 90),
                .year = today().year(), .month = today().month()};
}

Customer customer(int i) {
    Customer c;
    c.id = u"bench-customer-%1"_s.arg(i);
    c.kind = CustomerKind::organisation;
    // The offset keeps the numbers equally long, from K-10000 to K-19999.
    c.customerNumber = u"K-%1"_s.arg(10000 + i);
    c.firmName = u"Bau & Handel %1 GmbH"_s.arg(i);
    c.contactPerson = u"Ana Berg"_s;
    c.email = u"buero%1@example.com"_s.arg(i);
    c.phone = u"+383 44 %1"_s.arg(100000 + i);
    c.street = u"Rruga %1"_s.arg(i % 300);
    c.postalCode = u"10000"_s;
    c.city = i % 2 ? u"Prishtinë"_s : u"Wien"_s;
    return c;
}

Invoice invoice(int i) {
    Invoice inv;
    inv.id = u"bench-invoice-%1"_s.arg(i);
    inv.number = u"RE-%1"_s.arg(20000 + i);
    // The 5,000 invoices share 50 customers, 100 each. Id and name follow the same pattern as in
    // customer(), so invoice 73 points to customer 23 and carries that firm's name.
    inv.customerId = u"bench-customer-%1"_s.arg(i % 50);
    inv.customerName = u"Bau & Handel %1 GmbH"_s.arg(i % 50);
    // The cast cycles through the values 0 to 3, so it relies on the enum having a status for each
    // of them.
    inv.status = InvoiceStatus(i % 4);
    inv.date = today();
    inv.positions = {InvoicePosition{.id = u"p1"_s, .description = u"Estrich"_s, .quantity = double(1 + i % 40),
                                     .unit = u"m²"_s, .unitPrice = 38.5},
                     InvoicePosition{.id = u"p2"_s, .description = u"Anfahrt"_s, .quantity = 1, .unitPrice = 60}};
    return inv;
}

Receipt receipt(int i) {
    Receipt r;
    r.id = u"bench-receipt-%1"_s.arg(i);
    // Every fifth receipt is income, 400 of the 2,000; the others are expenses.
    r.kind = i % 5 ? ReceiptKind::expense : ReceiptKind::income;
    r.title = u"Material %1"_s.arg(i);
    r.supplier = u"Baumarkt %1"_s.arg(i % 20);
    r.date = today();
    // Amounts run from 12.5 to 411.5 and repeat after 400 receipts.
    r.gross = 12.5 + i % 400;
    return r;
}

// ---- the screens ------------------------------------------------------------------------

struct Screen {
    // Also part of the benchmark names, through which the summary finds the medians again.
    const char* key;    // for --open
    const char* title;  // for the summary
    int count;
    // Applies to the app window and to the bare list alike, so both paint the same area.
    int width;
    QString location;
    // Writes the rows this screen needs; it runs before the window is made.
    std::function<void(state::ProviderContainer&)> fill;
    std::function<bool(QWidget& window)> shown;  // every row is listed, the first ones made
    std::function<QStringList()> texts;         // the bare list's rows
};

// Looks at the first descendant of the type and gives null when there is none or it is hidden, for
// instance because a parent is not shown yet. Callers can therefore poll it while the app is still
// building the screen.
template <typename T>
T* visible(QWidget& window) {
    T* w = window.findChild<T*>();
    return w && w->isVisible() ? w : nullptr;
}

template <typename Repo, typename Item>
void saveAll(const std::shared_ptr<Repo>& repo, const QList<Item>& items) {
    for (const Item& item : items) QCoro::waitFor(repo->save(item));
}

// Each save is waited for before the next begins, and the site is stored before the rows that
// refer to it.
void fillSiteLog(state::ProviderContainer& c) {
    QCoro::waitFor(c.read(sitesRepositoryProvider)->save(bigSite()));
    auto entries = c.read(entriesRepositoryProvider);
    for (int i = 0; i < siteLogRows; ++i) QCoro::waitFor(entries->save(siteLogRow(i, bigSiteId)));
}

// One label text per row, made from the same generator that fills the store, so both sides show
// the same content.
QStringList siteLogTexts() {
    const AppL10n l10n = AppL10nDe();
    QStringList texts;
    for (int i = 0; i < siteLogRows; ++i) {
        const WorkEntry e = siteLogRow(i, bigSiteId);
        QStringList people;
        for (const WorkerShift& s : e.shifts) {
            people << s.workerName << shiftLine(l10n, s, true);
            if (!s.note.isEmpty()) people << s.note;
        }
        // The first arg pads the day to two digits, 5 becoming "05". The second call fills the
        // other five places in one pass, so a percent sign inside a text is not taken for a
        // placeholder.
        texts << u"%1 %2 %3\n%4\n%5\n%6"_s.arg(e.date.day(), 2, 10, QLatin1Char('0'))
                     .arg(weekdayName(l10n, e.date), formatShortDate(l10n, e.date), people.join(u'\n'),
                          formatHoursMinutes(e.totalMinutes(), l10n), e.description);
    }
    return texts;
}

QList<Screen> screens() {
    // Table and cards share this route and the same data; only the window width separates them.
    const QString siteLog = u"/plan/site/%1?month=%2&year=%3"_s.arg(bigSiteId).arg(today().month()).arg(today().year());
    auto tableShown = [](QWidget& w) {
        auto* t = visible<SiteLogTable>(w);
        // The site holds exactly these rows, hence the equality. The other lists test with >=
        // because the shared store can hold more: the big site belongs to the current month too,
        // which makes 301 sites there.
        return t && t->rows()->rows().size() == siteLogRows;
    };
    auto cardsShown = [](QWidget& w) {
        auto* c = visible<SiteLogCards>(w);
        // The count alone is not enough, since it says nothing about whether a card widget has
        // been made.
        return c && c->entryCount() == siteLogRows && !c->cards().isEmpty();
    };
    return {
        {"site-log-table", "site log, table (2,000 rows)", siteLogRows, 1280, siteLog, fillSiteLog, tableShown,
         siteLogTexts},
        {"site-log-cards", "site log, cards (2,000 rows)", siteLogRows, 800, siteLog, fillSiteLog, cardsShown,
         siteLogTexts},
        {"month", "month overview (300 sites)", monthSites, 1280, u"/plan"_s,
         [](state::ProviderContainer& c) {
             auto sites = c.read(sitesRepositoryProvider);
             auto entries = c.read(entriesRepositoryProvider);
             for (int i = 0; i < monthSites; ++i) {
                 QCoro::waitFor(sites->save(monthSite(i)));
                 // Rows 0 to 2 fall on the first three days of the month, each with three shifts.
                 for (int r = 0; r < rowsPerMonthSite; ++r)
                     QCoro::waitFor(entries->save(siteLogRow(r, monthSite(i).id)));
             }
         },
         [](QWidget& w) {
             auto* m = visible<MonthScreen>(w);
             return m && m->listedCount() >= monthSites && !m->siteCards().isEmpty();
         },
         [] {
             const AppL10n l10n = AppL10nDe();
             QStringList texts;
             for (int i = 0; i < monthSites; ++i)
                 texts << u"%1\n%2 · Zuletzt %3\nPA PB PC\n%4\n%5 Einträge\nVorschau"_s.arg(
                     monthSite(i).name, monthYearLabel(l10n, today().year(), today().month()),
                     formatShortDate(l10n, today()), formatHoursMinutes(3 * 3 * 510, l10n),
                     QString::number(rowsPerMonthSite));
             return texts;
         }},
        {"invoices", "invoice book (5,000 invoices)", invoiceCount, 1280, u"/invoices"_s,
         [](state::ProviderContainer& c) {
             auto repo = c.read(invoicesRepositoryProvider);
             for (int i = 0; i < invoiceCount; ++i) QCoro::waitFor(repo->save(invoice(i)));
         },
         [](QWidget& w) {
             auto* s = visible<InvoicesScreen>(w);
             return s && s->listedCount() >= invoiceCount && !s->rows().isEmpty();
         },
         [] {
             const AppL10n l10n = AppL10nDe();
             QStringList texts;
             for (int i = 0; i < invoiceCount; ++i) {
                 const Invoice inv = invoice(i);
                 // 46.2 is the unit price 38.5 plus 20 percent and 72 is the 60 of the second
                 // position plus 20 percent. Invoice 0 thus comes to 118.2 and invoice 39 to 1920.
                 texts << u"%1\n%2\n%3\n%4\n%5"_s.arg(inv.number, inv.customerName, formatShortDate(l10n, inv.date),
                                                      formatPrice(l10n, 46.2 * (1 + i % 40) + 72),
                                                      invoiceStatusName(inv.status));
             }
             return texts;
         }},
        {"customers", "customers (10,000)", customerCount, 1280, u"/customers"_s,
         [](state::ProviderContainer& c) {
             auto repo = c.read(customersRepositoryProvider);
             for (int i = 0; i < customerCount; ++i) QCoro::waitFor(repo->save(customer(i)));
         },
         [](QWidget& w) {
             auto* s = visible<CustomersScreen>(w);
             return s && s->listedCount() >= customerCount && !s->rows().isEmpty();
         },
         [] {
             QStringList texts;
             for (int i = 0; i < customerCount; ++i) {
                 const Customer c = customer(i);
                 texts << u"%1\n%2 · %3 · %4"_s.arg(c.firmName, c.customerNumber, c.city, c.email);
             }
             return texts;
         }},
        {"receipts", "receipts (2,000)", receiptCount, 1280, u"/receipts"_s,
         [](state::ProviderContainer& c) {
             auto repo = c.read(receiptsRepositoryProvider);
             for (int i = 0; i < receiptCount; ++i) QCoro::waitFor(repo->save(receipt(i)));
         },
         [](QWidget& w) {
             auto* s = visible<ReceiptsScreen>(w);
             return s && s->listedCount() >= receiptCount && !s->rows().isEmpty();
         },
         [] {
             const AppL10n l10n = AppL10nDe();
             QStringList texts;
             for (int i = 0; i < receiptCount; ++i) {
                 const Receipt r = receipt(i);
                 texts << u"%1\n%2 · %3\n%4"_s.arg(r.title, r.supplier, formatShortDate(l10n, r.date),
                                                  formatPrice(l10n, r.gross));
             }
             return texts;
         }},
    };
}

// The list is built once and kept for the life of the process, so the returned pointers stay
// valid. An unknown key gives null; the fixed keys in this program are used without a check, while
// the one from the command line is checked in openOnce.
const Screen* screenByKey(const std::string& key) {
    static const QList<Screen> all = screens();
    for (const Screen& s : all)
        if (key == s.key) return &s;
    return nullptr;
}

// ---- the app ----------------------------------------------------------------------------

bool waitFor(const std::function<bool()>& done, int ms = 600000) { return bench_support::spinUntil(done, ms); }

// Deferred deletions are sent explicitly because a plain processEvents call can leave them
// pending. Handling one round may post more work, so it goes round three times; that is a fixed
// number, not a promise that the queue is empty.
void drain() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// The app signed in as the demo foreman, on the home hub, over the store that `fill` filled.
//
// The store is filled before the window exists: every write of an in-memory table hands each
// listener a snapshot of the whole table in a later turn of the event loop, so thousands of
// writes in one turn under a watching window would hold thousands of full copies at once (an
// import's cost, not the screen's) and swamp both the figures and the machine.
struct App {
    // The order of the members matters: they are destroyed in reverse, so the window goes before
    // the container it refers to, and the directory with the settings file goes last.
    QTemporaryDir dir;
    app::Startup startup;
    std::unique_ptr<VeltranoApp> window;

    explicit App(const std::function<void(state::ProviderContainer&)>& fill) {
        // The settings start from an empty file in the temporary directory, so the user's own
        // preferences do not influence a run.
        startup = app::prepare(std::make_shared<QSettings>(dir.filePath(u"p.ini"_s), QSettings::IniFormat));
        fill(*startup.container);
        // Delivers the updates the writes have queued while no window is listening yet.
        drain();
        window = std::make_unique<VeltranoApp>(*startup.container);
        window->resize(1280, 820);
        window->show();
        SignInScreen* signIn = nullptr;
        // The lambda both tests for the screen and stores the pointer used below. Without a
        // sign-in no figure would mean anything, so the process aborts after 20 seconds.
        if (!waitFor([&] { return (signIn = visible<SignInScreen>(*window)) != nullptr; }, 20000)) std::abort();
        signIn->emailField()->edit()->setText(QString::fromLatin1(demo_accounts::foremanEmail));
        signIn->passwordField()->edit()->setText(demo_accounts::Passwords::fromEnvironment().foreman);
        signIn->primaryButton()->click();
        if (!waitFor([&] { return visible<HomeHubScreen>(*window) != nullptr; }, 20000)) std::abort();
    }
    state::ProviderContainer& container() { return *startup.container; }

    // Waits for the change and lets its events run, so that restyling the window is not charged to
    // the next opening.
    void setTheme(ThemeMode mode) {
        QCoro::waitFor(container().read(themeModeControllerProvider.notifier()).set(mode));
        drain();
    }

    // Goes to the screen and paints the window once every row is there.
    bool open(const Screen& s) {
        // The width is set before navigating so that the screen is built at its final size; at 800
        // the site log shows cards instead of the table.
        window->resize(s.width, 820);
        container().read(goRouterProvider)->go(s.location);
        if (!waitFor([&] { return s.shown(*window); })) return false;
        paint(*window);
        return true;
    }

    // Returns to the home hub and clears pending deletions, so the next iteration starts from the
    // same place.
    void leave() {
        container().read(goRouterProvider)->go(u"/"_s);
        waitFor([&] { return visible<HomeHubScreen>(*window) != nullptr; }, 20000);
        drain();
    }

    // Renders into an image, which also works without a visible display. Passing the pixels to
    // DoNotOptimize keeps the result from being discarded as unused.
    static void paint(QWidget& w) {
        QImage image(w.size(), QImage::Format_ARGB32_Premultiplied);
        w.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
};

App& sharedApp() {
    // Kept through a pointer that is not deleted, so no widget is torn down by static destruction
    // after QApplication has gone.
    static App* app = new App([](state::ProviderContainer& c) {
        // The cards have no entry here because they use the rows of the table; filling both would
        // store the same ids twice.
        for (const char* key : {"site-log-table", "month", "invoices", "customers", "receipts"})
            screenByKey(key)->fill(c);
    });
    return *app;
}

void BM_Screen(benchmark::State& state, const char* key, ThemeMode mode) {
    const Screen& s = *screenByKey(key);
    // The first benchmark to get here pays for filling the store and signing in, outside the timed
    // loop.
    App& app = sharedApp();
    app.setTheme(mode);
    for (auto _ : state) {
        // The timed part is navigation, waiting for the rows and one paint.
        if (!app.open(s)) {
            state.SkipWithError("the screen never showed all its rows");
            break;
        }
        // The way back is left out of the time, but must happen: going to a location already shown
        // would measure nothing.
        state.PauseTiming();
        app.leave();
        state.ResumeTiming();
    }
}

// The floor: a scroll area with one plain label per row, shown in a window of the same size.
void BM_BareList(benchmark::State& state, const char* key) {
    const Screen& s = *screenByKey(key);
    // The texts are prepared before the loop, so the floor contains widget work and no formatting.
    const QStringList texts = s.texts();
    for (auto _ : state) {
        auto* area = new QScrollArea;
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        // The layout hands the labels to the content widget and the scroll area takes over the
        // content, so deleting the area frees them all.
        for (const QString& text : texts) column->addWidget(new QLabel(text));
        area->setWidget(content);
        area->setWidgetResizable(true);
        area->resize(s.width, 820);
        area->show();
        // Lets the events from showing the area run before the paint.
        QCoreApplication::processEvents();
        App::paint(*area);
        // Deleting up to 10,000 labels takes time of its own and is not part of opening a list.
        state.PauseTiming();
        delete area;
        drain();
        state.ResumeTiming();
    }
}

void registerAll() {
    // The keys and the name patterns must stay in step with printSummary, which looks the medians
    // up by the same strings.
    for (const char* key : {"site-log-table", "site-log-cards", "month", "invoices", "customers", "receipts"}) {
        benchmark::RegisterBenchmark((std::string("Open/") + key + "/light").c_str(), BM_Screen, key, ThemeMode::light)
            ->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
        benchmark::RegisterBenchmark((std::string("Open/") + key + "/dark").c_str(), BM_Screen, key, ThemeMode::dark)
            ->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
        benchmark::RegisterBenchmark((std::string("Bare/") + key).c_str(), BM_BareList, key)
            ->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
    }
}

// ---- the child: one screen, once, in a fresh process ------------------------------------

// Stops the child when it grows past the cap (MiB), so a runaway screen cannot take the machine.
void capMemory(double capMiB) {
    std::thread([capMiB] {
        const long page = sysconf(_SC_PAGESIZE);
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            FILE* f = std::fopen("/proc/self/statm", "r");
            long size = 0, resident = 0;
            // The second field of statm is the resident size in pages. With pages of 4096 bytes,
            // 786,432 of them make 3072 MiB; anything above that cap stops the child.
            if (f && std::fscanf(f, "%ld %ld", &size, &resident) == 2 &&
                double(resident) * double(page) / (1024.0 * 1024.0) > capMiB) {
                // measureChild recognises this line by its first word and reads the cap from the
                // rest.
                std::printf("over %.0f\n", capMiB);
                std::fflush(stdout);
                // Ends the process at once from this thread, without destructors while the main
                // thread is still at work. That skips the normal flush, hence the explicit one
                // before it.
                _exit(4);
            }
            if (f) std::fclose(f);
        }
    }).detach();
}

// The exit code tells what happened: 0 for success, 2 for an unknown screen, 3 when the rows did
// not appear; the memory cap ends the process with 4.
int openOnce(const std::string& key, const std::string& theme) {
    const Screen* s = screenByKey(key);
    if (!s) return 2;
    // The cap is active before the store is filled, so the filling counts towards it. An unset,
    // non-numeric or non-positive variable gives the default of 3072 MiB.
    capMemory(qEnvironmentVariableIntValue("VELTRANO_BENCH_CAP_MIB") > 0
                  ? qEnvironmentVariableIntValue("VELTRANO_BENCH_CAP_MIB")
                  : 3072);
    App app(s->fill);
    app.setTheme(theme == "light" ? ThemeMode::light : ThemeMode::dark);
    // The clock starts after filling, signing in and setting the theme. The printed time covers
    // the opening alone, while the peak memory covers the whole process.
    QElapsedTimer t;
    t.start();
    if (!app.open(*s)) return 3;
    std::printf("%.1f\n", double(t.nsecsElapsed()) / 1e6);
    std::fflush(stdout);
    return 0;
}

struct ChildFigures {
    double ms = -1;  // first open in a fresh process; negative when it failed
    double peakMiB = 0;
    // Empty when the child succeeded; otherwise the text the summary prints in place of the time.
    QString failure;
};

// Runs one child with its output sent to a temporary file, then reads the time or the reason for a
// failure from it.
ChildFigures measureChild(const char* self, const char* key, const char* theme, double timeout) {
    QTemporaryDir dir;
    const std::string out = dir.filePath(u"out.txt"_s).toStdString();
    const bench_support::ChildRun run = bench_support::runChild({self, "--open", key, theme}, timeout, out);
    ChildFigures f;
    f.peakMiB = run.peakMiB;
    QFile file(QString::fromStdString(out));
    const QString text = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
    // The order of the tests matters. A child stopped by the cap also ends with an error code, so
    // "over" is checked before the general failure; from "over 3072", mid(5) leaves "3072".
    if (run.timedOut)
        f.failure = u"not shown after %1 s"_s.arg(timeout);
    else if (text.startsWith(u"over"_s))
        f.failure = u"stopped above %1 MiB"_s.arg(text.mid(5));
    else if (!run.ok)
        f.failure = u"failed"_s;
    else
        f.ms = text.toDouble();
    return f;
}

QString msText(double ms) { return ms < 0 ? u"-"_s : QString::number(ms, 'f', 1); }

void printSummary(const char* self, const bench_support::MedianReporter& reporter) {
    // In seconds per child; unset or non-positive values fall back to 120.
    const double timeout = qEnvironmentVariableIntValue("VELTRANO_BENCH_CHILD_TIMEOUT") > 0
                               ? qEnvironmentVariableIntValue("VELTRANO_BENCH_CHILD_TIMEOUT")
                               : 120;
    // Setting the variable is enough to skip the child processes, whatever its value.
    const bool memory = !qEnvironmentVariableIsSet("VELTRANO_BENCH_NO_MEMORY");
    std::printf("\nLong lists, time to the first painted frame (median, in this process, no process start)\n"
                "and peak memory of a fresh process opening the screen once (goals: time at most 2x the bare\n"
                "list, memory at most 1.5x the dark theme's)\n");
    for (const char* key : {"site-log-table", "site-log-cards", "month", "invoices", "customers", "receipts"}) {
        const Screen& s = *screenByKey(key);
        const double bare = reporter.medianMs(std::string("Bare/") + key);
        const double light = reporter.medianMs(std::string("Open/") + key + "/light");
        const double dark = reporter.medianMs(std::string("Open/") + key + "/dark");
        // A negative median stands for a benchmark without a result. A screen with none at all,
        // for instance after a filter, is passed over and starts no children.
        if (bare < 0 && light < 0 && dark < 0) continue;
        std::printf("  %s\n", s.title);
        // A ratio of -1 means that one side is missing. With 90 ms against 50 ms for the bare list
        // it prints 1.80, within the goal.
        std::printf("    time: light %s ms, dark %s ms, bare list %s ms; ratio light %.2f, dark %.2f (goal <= 2)\n",
                    qPrintable(msText(light)), qPrintable(msText(dark)), qPrintable(msText(bare)),
                    bare > 0 && light > 0 ? light / bare : -1.0, bare > 0 && dark > 0 ? dark / bare : -1.0);
        if (!memory) continue;
        // The two children run one after the other, so they do not compete for the processor or
        // memory.
        const ChildFigures l = measureChild(self, key, "light", timeout);
        const ChildFigures d = measureChild(self, key, "dark", timeout);
        std::printf("    fresh process: light %s (%s), dark %s (%s); peak light %.0f MiB, dark %.0f MiB, "
                    "ratio %.2f (goal <= 1.5)\n",
                    qPrintable(l.failure.isEmpty() ? msText(l.ms) + u" ms"_s : l.failure),
                    l.failure.isEmpty() ? "ok" : "no frame",
                    qPrintable(d.failure.isEmpty() ? msText(d.ms) + u" ms"_s : d.failure),
                    d.failure.isEmpty() ? "ok" : "no frame", l.peakMiB, d.peakMiB,
                    d.peakMiB > 0 ? l.peakMiB / d.peakMiB : -1.0);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const bool child = argc == 4 && std::string(argv[1]) == "--open";
    // Started ahead of QApplication and only in the parent; the child starts no processes of its
    // own.
    if (!child) bench_support::startSpawner();
    QApplication app(argc, argv);
    if (child) return openOnce(argv[2], argv[3]);
    benchmark::Initialize(&argc, argv);
    // Initialize has already removed the flags it knows, so whatever remains is a mistake and ends
    // the run before any data is built.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    registerAll();
    bench_support::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    printSummary(argv[0], reporter);
    return 0;
}
