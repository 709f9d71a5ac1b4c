// Writes the site log in both views, both themes, German and Albanian, at
// 1280 and 700 pixels, with the row sheet, for people to look at. Runs only
// when VELTRANO_GALLERY_DIR names a folder.
#include "site_screen_fixture.h"

#include "features/columns/data/local_custom_columns_repository.h"
#include "features/columns/data/providers.h"
#include "features/sites/presentation/entry_sheet.h"
#include "features/sites/presentation/site_log_screen.h"
#include "features/sites/presentation/site_log_table.h"

#include <QDir>

using namespace site_screens;

namespace site_log_screenshots_test {
namespace {

class SiteLogScreenshots : public SiteScreenTest {};

TEST_F(SiteLogScreenshots, CardsTableAndRowSheet) {
    const QString dir = qEnvironmentVariable("VELTRANO_GALLERY_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "VELTRANO_GALLERY_DIR not set";
    // Saving an image does not create folders, so the target path is made first, missing parents
    // included.
    QDir().mkpath(dir);
    const QDate today = QDate::currentDate();
    auto columns = std::make_shared<LocalCustomColumnsRepository>();
    testing_support::await(columns->saveAll({CustomColumn{.id = u"c1"_s, .label = u"Wetter"_s, .sortIndex = 0},
                                             CustomColumn{.id = u"c2"_s, .label = u"Material"_s, .sortIndex = 1}}));
    // The entry mixes extremes for the eye: short names beside a very long one, a second shift
    // whose end number (360) is below its start (1320), a long description, and one filled custom
    // value beside one of blanks only.
    WorkEntry busy{.id = u"e3"_s, .siteId = u"site-1"_s, .date = today.addDays(-2),
                   .shifts = {shift(u"a"_s, u"Ana Berg"_s, 420, 930, 30), shift(u"b"_s, u"Tom"_s, 1320, 360, 30),
                              shift(u"c"_s, u"Lea Maria Roth-Kellermann von Hohenberg"_s, 450, 900, 30)},
                   .description = u"Estrich im Obergeschoss eingebracht, Randdämmstreifen gesetzt und die Fugen für "
                                  u"die Bewegungsfugen vorbereitet."_s,
                   .customValues = {{u"c1"_s, u"sonnig, 18 °C"_s}, {u"c2"_s, u"  "_s}}};
    // The note is set apart from the helper call that builds the shift, and before the save so
    // that the stored entry has it.
    busy.shifts[0].note = u"Keller fertig"_s;
    testing_support::await(entries->save(busy));
    makeContainer(userWithRole(UserRole::foreman),
                  {customColumnsRepositoryProvider.overrideWithValue(
                      std::static_pointer_cast<CustomColumnsRepository>(columns))});
    // Two themes, two languages and two widths make 8 rounds with 2 pictures each. The 4 rounds at
    // 1280 add a row sheet, so a full run writes 20 files.
    for (const bool dark : {false, true}) {
        ui::Theme::apply(dark ? AppTheme::dark() : AppTheme::light());
        for (const auto language : {QLocale::German, QLocale::Albanian}) {
            setLanguage(language);
            for (const int width : {1280, 700}) {
                // The tag keeps file names apart, for example "dark-sq-700". The first call fills
                // %1 and %2, the second puts the width into %3.
                const QString tag = u"%1-%2-%3"_s.arg(dark ? u"dark"_s : u"light"_s,
                                                      language == QLocale::German ? u"de"_s : u"sq"_s)
                                        .arg(width);
                auto* screen = show(new SiteLogScreen(*container, today.year(), today.month(), u"site-1"_s), width, 900);
                testing_support::waitUntil([&] { return screen->shownEntries().size() == 2; });
                QTest::qWait(300);
                window->grab().save(dir + u"/site-log-"_s + tag + u".png"_s);
                // The argument is false at 1280 and true at 700, so each width is also pictured in
                // the view it did not start with.
                screen->setViewChoice(width < 900);
                QTest::qWait(300);
                window->grab().save(dir + u"/site-log-other-view-"_s + tag + u".png"_s);
                if (width == 1280) {
                    screen->openEntry(screen->shownEntries().last());
                    EntrySheetPage* page = nullptr;
                    // The condition assigns the page as it searches, so the page pointer is set
                    // once the wait succeeds. The preview is awaited separately because it can
                    // come later than the page.
                    testing_support::waitUntil([&] { return (page = window->findChild<EntrySheetPage*>()); });
                    testing_support::waitUntil([&] { return page->preview() != nullptr; });
                    QTest::qWait(800);
                    window->grab().save(dir + u"/site-log-row-sheet-"_s + tag + u".png"_s);
                    // Closing and draining here keeps this sheet out of the next round's pictures
                    // and search.
                    page->close();
                    testing_support::drainEvents();
                }
            }
        }
    }
    // The last round leaves the dark theme applied, and the theme is not tied to this test's
    // window, so the light one is put back.
    ui::Theme::apply(AppTheme::light());
}

}  // namespace
}  // namespace site_log_screenshots_test
