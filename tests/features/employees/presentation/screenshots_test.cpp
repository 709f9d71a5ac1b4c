// Writes the employee list, its form and the hour report to PNG files in
// both themes, German and Albanian, at 1280 and 600 pixels, for people to
// look at. Runs only when VELTRANO_GALLERY_DIR names a folder.
#include "employees_fixture.h"

#include "features/employees/presentation/employee_form_sheet.h"
#include "features/employees/presentation/employee_report_screen.h"
#include "features/employees/presentation/employees_screen.h"
#include "features/employees/presentation/worker_name_field.h"
#include "ui/controls.h"
#include "ui/date_range_dialog.h"
#include "ui/suggestion_field.h"

#include <QDir>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace employee_screens;
using testing_support::drainEvents;
using testing_support::waitUntil;

namespace {

// Adds nothing to the shared fixture; the subclass only gives the picture run a suite name of its
// own, so that it can be filtered by it.
class Screenshots : public EmployeeScreenTest {};

// Builds one shift whose times are minutes since midnight. The shift id joins the employee id and
// the start, so a start of 420 gives "emp-telo420"; shifts of one employee that start at the same
// minute share an id.
WorkerShift shift(QString id, int start, int end, int pause, QString note = {}) {
    WorkerShift s;
    // Has to come before the employee id is filled in below, because that line moves from id.
    s.id = id + QString::number(start);
    s.workerName = u"Telo Quarnet"_s;
    s.employeeId = std::move(id);
    s.startMinutes = start;
    s.endMinutes = end;
    s.breakMinutes = pause;
    s.note = std::move(note);
    return s;
}

TEST_F(Screenshots, EmployeePages) {
    const QString dir = qEnvironmentVariable("VELTRANO_GALLERY_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "VELTRANO_GALLERY_DIR not set";
    QDir().mkpath(dir);
    signInForeman();
    // Joins the employees the fixture already holds as the fourth, inactive one. The wait for four
    // cards in the loop counts on this row.
    await(employees->inner.save(Employee{.id = u"e-4"_s, .name = u"Arben Krasniqi-Berisha"_s,
                                         .email = u"arben.krasniqi-berisha@malerei-beispiel.ch"_s, .isActive = false}));
    const QDate today = QDate::currentDate();
    QList<WorkEntry> rows;
    // No month has fewer than 28 days, so this gives days 1 to 6 of the current month, some of
    // which may still lie ahead of today.
    for (int d = 1; d <= std::min(6, today.daysInMonth()); ++d) {
        WorkEntry e;
        e.id = u"e%1"_s.arg(d);
        // Odd days go to s1 and even days to s2, so the report has two sites to show.
        e.siteId = d % 2 ? u"s1"_s : u"s2"_s;
        e.date = QDate(today.year(), today.month(), d);
        e.description = u"Wände gespachtelt und grundiert"_s;
        // 7:00 to 15:30 is 420 to 930, which less the 30 minute break makes 480 minutes. Only day
        // 2 has a note of its own; on the others the report can fall back on the entry's
        // description.
        e.shifts = {shift(u"emp-telo"_s, 7 * 60, 15 * 60 + 30, 30, d == 2 ? u"Material beim Händler geholt"_s : QString())};
        rows << e;
    }
    // Two themes, two languages and two widths make eight rounds. Theme and language are set
    // before the screens are built, so that these start out with them.
    for (const bool dark : {false, true}) {
        ui::Theme::apply(dark ? AppTheme::dark() : AppTheme::light());
        for (const auto language : {QLocale::German, QLocale::Albanian}) {
            setLanguage(language);
            for (const int width : {1280, 600}) {
                // The tag keeps the rounds from overwriting one another's files: the last round
                // gives "dark-sq-600", and its first picture is "employees-dark-sq-600.png".
                const QString tag = u"%1-%2-%3"_s.arg(dark ? u"dark"_s : u"light"_s,
                                                      language == QLocale::German ? u"de"_s : u"sq"_s)
                                        .arg(width);
                const auto shoot = [&](const QString& name) {
                    // The list's cross-fade has ended.
                    waitUntil([&] { return window->findChildren<QWidget*>(u"asyncValueFade"_s).isEmpty(); }, 3000);
                    // qWait keeps the event loop running, so late layout and painting still get
                    // done before the window is grabbed.
                    QTest::qWait(250);
                    window->grab().save(dir + u"/"_s + name + u"-"_s + tag + u".png"_s);
                };

                auto* list = show(new EmployeesScreen(*container), width, 860);
                waitUntil([&] { return list->cards().size() == 4; });
                shoot(u"employees"_s);
                QTest::mouseClick(list->addButton(), Qt::LeftButton);
                drainEvents();
                if (auto* form = window->findChild<EmployeeForm*>()) {
                    // Saves with nothing typed in, so the picture shows the form as it looks after
                    // such a press, with the password switch flipped.
                    form->passwordSwitch()->click();
                    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
                    drainEvents();
                }
                shoot(u"employee-form"_s);

                auto* report = show(new EmployeeReportScreen(*container, u"emp-telo"_s), width, 860);
                // The rows name their sites only by id, so s1 and s2 must be delivered too for the
                // report to show names. This happens after the screen is up, and the wait below
                // holds the picture back until day rows exist.
                sites.add({{.id = u"s1"_s, .name = u"Rruga Agim Ramadani 15, Prishtinë"_s, .year = today.year(), .month = today.month()},
                           {.id = u"s2"_s, .name = u"Lindenstraße 8, Stuttgart"_s, .year = today.year(), .month = today.month()}});
                entries.add(rows);
                waitUntil([&] { return !report->dayRows().isEmpty(); });
                shoot(u"employee-report"_s);
                QTest::mouseClick(report->rangeButton(), Qt::LeftButton);
                drainEvents();
                if (auto* dialog = window->findChild<ui::DateRangeDialog*>()) {
                    // The first pick starts the span and the second ends it, so the dialog is
                    // pictured with the 2nd to the 5th marked.
                    dialog->pick(QDate(today.year(), today.month(), 2));
                    dialog->pick(QDate(today.year(), today.month(), 5));
                    QTest::qWait(250);
                    // Grabs the dialog itself, not the window, so this picture does not go through
                    // shoot().
                    dialog->grab().save(dir + u"/date-range-"_s + tag + u".png"_s);
                    dialog->reject();
                }

                auto* page = new QWidget;
                auto* column = new QVBoxLayout(page);
                auto* name = new WorkerNameField(*container, {}, [](const QString&) {}, page);
                column->addWidget(name);
                column->addStretch(1);
                // Both widths come out as 420 here. The stretch above keeps the field at the top,
                // with room for its list below.
                show(page, std::min(width, 420), 320);
                // The list opens only once the field has the focus; with no text typed it offers
                // every active name.
                name->field()->edit()->setFocus();
                drainEvents();
                shoot(u"worker-name-field"_s);
            }
        }
    }
}

}  // namespace
