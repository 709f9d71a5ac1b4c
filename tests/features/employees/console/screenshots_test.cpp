// Writes the foreman console to PNG files in both themes, German and
// Albanian, at 1400, 900 and 600 pixels, for people to look at. Runs only
// when VELTRANO_GALLERY_DIR names a folder.
#include "console_fixture.h"

#include "core/widgets/filter_bar.h"
#include "features/employees/presentation/crew_card.h"
#include "features/employees/presentation/foreman_console.h"

#include <QDir>
#include <QLineEdit>

using namespace console_testing;
using testing_support::drainEvents;
using testing_support::waitUntil;

namespace {

class ConsoleScreenshots : public ConsoleTest {};

TEST_F(ConsoleScreenshots, ForemanConsole) {
    const QString dir = qEnvironmentVariable("VELTRANO_GALLERY_DIR");
    // GTEST_SKIP returns from the test at once, so an ordinary run is reported as skipped and
    // writes no files.
    if (dir.isEmpty()) GTEST_SKIP() << "VELTRANO_GALLERY_DIR not set";
    // mkpath also creates missing parent folders and succeeds when the folder is already there.
    QDir().mkpath(dir);
    signInForeman();
    const QDate today = QDate::currentDate();
    const QDate first(today.year(), today.month(), 1);
    // The three sites give three different cards: a long name with three workers and two rows, a
    // short one with a single worker, and one without rows.
    sites.insert(site(u"s1"_s, u"Altbau Süd – Fassade und Treppenhaus, Haus 2"_s, first));
    sites.insert(site(u"s2"_s, u"Bad Meyer"_s, first));
    sites.insert(site(u"s3"_s, u"Carport Lindenweg"_s, first));
    entries.insert(row(u"r1"_s, u"s1"_s, first, {u"Ana Krasniqi"_s, u"Mira Lang"_s, u"Telo Quarnet"_s}));
    entries.insert(row(u"r2"_s, u"s1"_s, first.addDays(1), {u"Ana Krasniqi"_s}));
    entries.insert(row(u"r3"_s, u"s2"_s, first, {u"Noa Berisha"_s}));
    addWorker(u"Mira Lang"_s, u"mira.lang@malerei-beispiel.ch"_s, MembershipStatus::pending);
    addWorker(u"Bo Berg"_s, u"bo@berg.de"_s, MembershipStatus::blocked);
    customers.insert(Customer{.id = u"c1"_s, .firmName = u"Meyer GmbH"_s});
    for (const bool dark : {false, true}) {
        // Theme and language are set before the console is built, so each picture shows a console
        // created under them.
        ui::Theme::apply(dark ? AppTheme::dark() : AppTheme::light());
        for (const auto language : {QLocale::German, QLocale::Albanian}) {
            setLanguage(language);
            for (const int width : {1400, 900, 600}) {
                // A new console is made for each of the 2 x 2 x 3 = 12 combinations.
                auto* console = show(new ForemanConsole(*container), width, 2300);
                waitUntil([&] { return console->crewCards().size() == 3; });
                // Keeps the event loop running for a quarter of a second, so that pending layout
                // and paint work is done before the picture is taken.
                QTest::qWait(250);
                // The two-argument call fills %1 and %2 and the next one %3, for example
                // dark-sq-900.
                const QString tag = u"%1-%2-%3"_s.arg(dark ? u"dark"_s : u"light"_s,
                                                      language == QLocale::German ? u"de"_s : u"sq"_s)
                                        .arg(width);
                window->grab().save(dir + u"/foreman-console-"_s + tag + u".png"_s);
                // Only this width gets a second picture, which makes 16 files in all. The text
                // "ana" fits the workers of the first site alone.
                if (width == 900) {
                    // Filtered, with the search field in use.
                    QTest::keyClicks(console->filterBar()->searchField(), u"ana"_s);
                    drainEvents();
                    QTest::qWait(250);
                    window->grab().save(dir + u"/foreman-console-filtered-"_s + tag + u".png"_s);
                }
            }
        }
    }
}

}  // namespace
