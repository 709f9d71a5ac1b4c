// The whole app on the in-memory backend: the demo foreman opens the
// employee list, adds an employee, and opens an hour report.
#include "app/run_app.h"
#include "app/sign_in_page.h"
#include "app/veltrano_app.h"
#include "features/auth/data/demo_accounts.h"
#include "features/auth/presentation/auth_field.h"
#include "features/auth/presentation/sign_in_screen.h"
#include "features/employees/presentation/employee_form_sheet.h"
#include "features/employees/presentation/employee_report_screen.h"
#include "features/employees/presentation/employees_screen.h"
#include "features/home/presentation/home_hub_screen.h"
#include "routing/app_router.h"
#include "support/event_loop.h"
#include "ui/text.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using testing_support::waitUntil;

namespace {

// Signs in through the page, adds an employee in the form over the list, then follows one card's
// report button to the hour report. Each step waits for its result before the next one, because
// the screens and their rows appear while the event loop runs. The card count going from three to
// four is what shows that the save reached the list.
TEST(DemoForeman, AddsAnEmployeeAndOpensAnHourReport) {
    // Declared first and so destroyed last: the window goes before the container it refers to, and
    // the directory outlives the settings file in it.
    QTemporaryDir dir;
    auto startup = app::prepare(std::make_shared<QSettings>(dir.filePath(u"p.ini"_s), QSettings::IniFormat));
    auto& c = *startup.container;
    VeltranoApp window(c);
    window.resize(1280, 820);
    window.show();

    ASSERT_TRUE(testing_support::signInOnThePage(window, QString::fromLatin1(demo_accounts::foremanEmail), demo_accounts::Passwords::fromEnvironment().foreman));
    ASSERT_TRUE(waitUntil([&] {
        auto* home = window.findChild<HomeHubScreen*>();
        return home && home->isVisible();
    }));

    c.read(goRouterProvider)->go(u"/employees"_s);
    EmployeesScreen* list = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (list = window.findChild<EmployeesScreen*>()) && list->isVisible(); }));
    ASSERT_TRUE(waitUntil([&] { return list->cards().size() == 3; }));
    ASSERT_FALSE(list->addButton()->isHidden());

    QTest::mouseClick(list->addButton(), Qt::LeftButton);
    EmployeeForm* form = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (form = window.findChild<EmployeeForm*>()) && form->isVisible(); }));
    // Typed in lower case on purpose: the card is later expected to read "Besa Hoxha", so the
    // capitals are put in along the way.
    QTest::keyClicks(form->nameField()->edit(), u"besa hoxha"_s);
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    // The form must be gone from the window's widget tree, not merely hidden; its pointer is not
    // used after this.
    ASSERT_TRUE(waitUntil([&] { return window.findChild<EmployeeForm*>() == nullptr; }));
    ASSERT_TRUE(waitUntil([&] { return list->cards().size() == 4; }));
    EXPECT_EQ(list->cards().first()->nameText()->sourceText(), u"Besa Hoxha"_s);

    // Found by id, because the new employee has just shifted the positions of the cards.
    EmployeesScreen::Card* telo = nullptr;
    for (auto* card : list->cards())
        if (card->employee().id == u"emp-telo"_s) telo = card;
    ASSERT_NE(telo, nullptr);
    QTest::mouseClick(telo->reportButton(), Qt::LeftButton);
    EmployeeReportScreen* report = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (report = window.findChild<EmployeeReportScreen*>()) && report->isVisible(); }));
    EXPECT_EQ(c.read(goRouterProvider)->current().location(), u"/employees/report/emp-telo"_s);
    // Title and rows are awaited together, so a report that has its heading but no shifts yet does
    // not end the wait.
    ASSERT_TRUE(waitUntil([&] { return report->title() == u"Telo Quarnet"_s && !report->dayRows().isEmpty(); }))
        << "the demo rows of today's month hold Telo's shifts";
    EXPECT_TRUE(report->printButton()->isEnabled());

    if (const QString shots = qEnvironmentVariable("VELTRANO_GALLERY_DIR"); !shots.isEmpty()) {
        QTest::qWait(300);
        window.grab().save(shots + u"/app-employee-report.png"_s);
        // The second picture needs the list again; the pause lets that screen appear and paint
        // before it is grabbed.
        c.read(goRouterProvider)->go(u"/employees"_s);
        QTest::qWait(400);
        window.grab().save(shots + u"/app-employees.png"_s);
    }
}

}  // namespace
