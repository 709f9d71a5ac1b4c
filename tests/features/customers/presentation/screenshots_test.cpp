// Writes the customer list, the customer editor, the picker with its
// suggestions and person form, and the calendar to PNG files in both themes,
// German and Albanian, at 1280 and 600 pixels, for people to look at. Runs
// only when VELTRANO_GALLERY_DIR names a folder.
#include "customer_screen_fixture.h"

#include "features/calendar/presentation/calendar_screen.h"
#include "features/customers/presentation/customer_editor_screen.h"
#include "features/customers/presentation/customer_picker.h"
#include "features/customers/presentation/customers_screen.h"
#include "ui/suggestion_field.h"

#include <QAbstractButton>
#include <QDir>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace customer_screens;
using testing_support::drainEvents;
using testing_support::waitUntil;

namespace customer_screenshots {
namespace {

// Adds nothing to the fixture, but gives the pictures a suite name of their own to filter by.
class Screenshots : public CustomerScreenTest {};

TEST_F(Screenshots, CustomerPagesAndCalendar) {
    const QString dir = qEnvironmentVariable("VELTRANO_GALLERY_DIR");
    // The skip returns from the test body, so without a folder nothing is seeded, shown or
    // written.
    if (dir.isEmpty()) GTEST_SKIP() << "VELTRANO_GALLERY_DIR not set";
    QDir().mkpath(dir);
    // Joins the two customers already in the store; with the next one the list reaches the four
    // rows waited for below. The long double name and address show how the narrow layout copes.
    await(customers->inner.save(Customer{.id = u"c3"_s, .kind = CustomerKind::person, .firstName = u"Arben"_s,
                                         .lastName = u"Krasniqi-Berisha"_s,
                                         .email = u"arben.krasniqi-berisha@beispiel-sehr-lang.com"_s,
                                         .city = u"Prishtinë"_s}));
    await(customers->inner.save(Customer{.id = u"c4"_s,
                                         .firstName = u"Ana"_s, .lastName = u"Kern"_s, .firmName = u"Malerei Kern & Söhne"_s, .city = u"Graz"_s}));
    // Dated today so that it falls on the current day, and one of the three rows the day panel is
    // waited on for.
    await(calendar->inner.save(Appointment{.id = u"x"_s, .day = QDate::currentDate(), .title = u"Fenster einbauen"_s,
                                           .customerName = u"Malerei Kern & Söhne"_s}));
    // Two themes, two languages and two widths make eight passes with five pictures each, 40 files
    // in all. The theme is applied before the screens of a pass are built.
    for (const bool dark : {false, true}) {
        ui::Theme::apply(dark ? AppTheme::dark() : AppTheme::light());
        for (const auto language : {QLocale::German, QLocale::Albanian}) {
            setLanguage(language);
            for (const int width : {1280, 600}) {
                // The two-argument arg() fills %1 and %2 and the second call fills %3, which gives
                // for example "dark-sq-600" and a file customers-dark-sq-600.png. A later run with
                // the same folder writes to the same names.
                const QString tag = u"%1-%2-%3"_s.arg(dark ? u"dark"_s : u"light"_s,
                                                      language == QLocale::German ? u"de"_s : u"sq"_s)
                                        .arg(width);
                const auto shoot = [&](const QString& name) {
                    // Gives pending layout and painting 200 ms to settle. The picture is of the
                    // fixture's current window, that is, whatever show() was given last.
                    QTest::qWait(200);
                    window->grab().save(dir + u"/"_s + name + u"-"_s + tag + u".png"_s);
                };
                auto* list = show(new CustomersScreen(*container), width, 860);
                waitUntil([&] { return list->rows().size() == 4; });
                shoot(u"customers"_s);

                auto* editor = show(new CustomerEditorScreen(*container, u"customer-1"_s), width, 1100);
                waitUntil([&] { return editor->shown() == CustomerEditorScreen::Shown::form; });
                shoot(u"customer-editor"_s);

                // The picker is a field and not a whole screen, so it gets a plain page. The
                // stretch below keeps it at the top and leaves the rest of the height free.
                auto* page = new QWidget;
                auto* column = new QVBoxLayout(page);
                auto* picker = new CustomerPicker(*container, u"customer-1"_s, {}, page);
                column->addWidget(picker);
                column->addStretch(1);
                show(page, width, 520);
                // The name of customer-1 is filled in after the picker is built. Waiting for it
                // means that selectAll() has a text to select and the typed letters replace it.
                waitUntil([&] { return !picker->edit()->text().isEmpty(); });
                picker->edit()->setFocus();
                picker->edit()->selectAll();
                // These letters occur in Hausverwaltung, Krasniqi-Berisha and Kern, but not in
                // Selvar Quarnet.
                QTest::keyClicks(picker->edit(), u"er"_s);
                drainEvents();
                shoot(u"customer-picker"_s);
                QTest::mouseClick(picker->newCustomerButton(), Qt::LeftButton);
                drainEvents();
                shoot(u"customer-picker-person"_s);

                auto* calendarScreen = show(new CalendarScreen(*container), width, 1250);
                waitUntil([&] { return calendarScreen->dayPanel()->rows().size() == 3; });
                QTest::mouseClick(calendarScreen->dayPanel()->moreButton(), Qt::LeftButton);
                drainEvents();
                shoot(u"calendar"_s);
            }
        }
    }
}

}  // namespace
}  // namespace customer_screenshots
