// Writes the month overview and its calendar sheet to PNG files in both
// themes, German and Albanian, at 1280 and 600 pixels, for people to look
// at. Runs only when VELTRANO_GALLERY_DIR names a folder.
#include "site_screen_fixture.h"

#include "core/widgets/month_stepper.h"
#include "features/sites/presentation/month_calendar.h"
#include "features/sites/presentation/month_screen.h"
#include "ui/sheet.h"

#include <QAbstractButton>
#include <QDir>
#include <QToolButton>

using namespace site_screens;

namespace {

class Screenshots : public SiteScreenTest {};

TEST_F(Screenshots, MonthOverviewAndCalendar) {
    // An unset variable reads as an empty string, so this one check covers both unset and empty.
    const QString dir = qEnvironmentVariable("VELTRANO_GALLERY_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "VELTRANO_GALLERY_DIR not set";
    // Makes missing parent folders too and accepts a folder that is already there; a second run
    // writes over pictures of the same names.
    QDir().mkpath(dir);
    const QDate today = QDate::currentDate();
    // A third site with a larger crew and a long name.
    testing_support::await(sites->save(Site{.id = u"s3"_s,
                                            .name = u"Wohnanlage Am Neckarufer, Haus B – Sanierung der Fassade und "
                                                    u"Erneuerung der Balkone im zweiten Obergeschoss"_s,
                                            .year = today.year(),
                                            .month = today.month()}));
    // Dated today, so that the calendar cell clicked below has a row. The shifts come to 8, 8, 7
    // and 6 hours after their breaks, for example 930 - 420 - 30 = 480 minutes for the first.
    testing_support::await(entries->save(WorkEntry{
        .id = u"e3"_s, .siteId = u"s3"_s, .date = today,
        .shifts = {shift(u"a"_s, u"Ana Berg"_s, 420, 930, 30), shift(u"b"_s, u"Tom"_s, 420, 930, 30),
                   shift(u"c"_s, u"Lea Maria Roth"_s, 450, 900, 30), shift(u"d"_s, u"Ivo Kern"_s, 420, 800, 20)}}));
    makeContainer(userWithRole(UserRole::foreman));
    for (const bool dark : {false, true}) {
        ui::Theme::apply(dark ? AppTheme::dark() : AppTheme::light());
        for (const auto language : {QLocale::German, QLocale::Albanian}) {
            setLanguage(language);
            for (const int width : {1280, 600}) {
                // The two-argument arg() fills %1 and %2 and the second call fills %3, as in
                // light-de-1280. The tag keeps the files of the eight passes apart.
                const QString tag = u"%1-%2-%3"_s.arg(dark ? u"dark"_s : u"light"_s,
                                                      language == QLocale::German ? u"de"_s : u"sq"_s)
                                        .arg(width);
                auto* screen = show(new MonthScreen(*container), width, 900);
                testing_support::waitUntil([&] { return screen->siteCards().size() == 3; });
                QTest::qWait(250);
                window->grab().save(dir + u"/month-"_s + tag + u".png"_s);

                screen->stepper()->labelButton()->click();
                // Filled inside the wait, since the calendar may come only after the click has
                // returned.
                MonthCalendar* calendar = nullptr;
                testing_support::waitUntil([&] { return (calendar = window->findChild<MonthCalendar*>()); });
                if (auto* cell = calendar->cellOf(today.day())) cell->click();
                QTest::qWait(400);
                window->grab().save(dir + u"/month-calendar-"_s + tag + u".png"_s);
                // The sheet is closed and its events are run before the stepper is used, or it
                // could still cover the next picture.
                if (auto* sheet = window->findChild<ui::ModalSheet*>()) sheet->reject();
                testing_support::drainEvents();

                // Two months back, away from the month that holds the site saved above.
                screen->stepper()->previousButton()->click();
                screen->stepper()->previousButton()->click();
                QTest::qWait(150);
                window->grab().save(dir + u"/month-empty-"_s + tag + u".png"_s);
            }
        }
    }
    // The last pass leaves the dark theme applied, so the light one is put back for tests that run
    // later in the same program.
    ui::Theme::apply(AppTheme::light());
}

}  // namespace
