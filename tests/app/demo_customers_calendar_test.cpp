// The whole app on the in-memory backend: the demo foreman adds a customer
// from the customer list and an appointment for today in the calendar.
#include "app/demo_foreman_app.h"
#include "features/auth/data/demo_accounts.h"
#include "features/calendar/presentation/calendar_screen.h"
#include "features/customers/presentation/customer_detail_screen.h"
#include "features/customers/presentation/customer_editor_screen.h"
#include "features/customers/presentation/customers_screen.h"
#include "features/home/presentation/home_hub_screen.h"
#include "routing/app_router.h"
#include "routing/not_found_screen.h"
#include "support/event_loop.h"
#include "ui/text.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using testing_support::DemoForemanApp;
using testing_support::waitUntil;

namespace {

// Both tests start from the fixture's signed-in app and move by route, wait for a screen, act on
// it with real mouse and key events, then check the widgets again. The customer test goes from
// list to editor and back, then on to a detail page. The calendar test stays on one screen and
// watches its day panel and month grid. The row counts build on the demo data, so each wait for
// the starting count must come before the step that adds a row.
TEST_F(DemoForemanApp, NewCustomerFromTheListAndBack) {
    auto& c = *startup.container;
    // The local name hides the fixture's member, so the right-hand side needs this-> to reach the
    // owning pointer.
    auto& window = *this->window;

    c.read(goRouterProvider)->go(u"/customers"_s);
    CustomersScreen* list = nullptr;
    // The lookup runs again on each poll because the screen may not exist yet; the assignment
    // inside the condition leaves the found widget in the variable for the steps below.
    ASSERT_TRUE(waitUntil([&] { return (list = window.findChild<CustomersScreen*>()) && list->isVisible(); }));
    ASSERT_TRUE(waitUntil([&] { return list->rows().size() == 2; }));

    QTest::mouseClick(list->newButton(), Qt::LeftButton);
    CustomerEditorScreen* editor = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (editor = window.findChild<CustomerEditorScreen*>()) && editor->isVisible(); }));
    EXPECT_EQ(c.read(goRouterProvider)->current().location(), u"/customers/new"_s);
    QTest::keyClicks(editor->field(u"company"_s), u"Baumeister Kelmendi"_s);
    QTest::keyClicks(editor->field(u"city"_s), u"Prizren"_s);
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);

    // The list is looked up afresh, since the widget found before the editor opened may have been
    // replaced.
    ASSERT_TRUE(waitUntil([&] { return (list = window.findChild<CustomersScreen*>()) && list->isVisible(); }));
    EXPECT_EQ(c.read(goRouterProvider)->current().location(), u"/customers"_s);
    ASSERT_TRUE(waitUntil([&] { return list->rows().size() == 3; }));
    // The added customer is expected at the top of the list, not at its end.
    EXPECT_EQ(list->rows().first()->nameText()->sourceText(), u"Baumeister Kelmendi"_s);

    // Pictures are written only when the variable names a directory; an ordinary run skips both
    // the wait and the file.
    if (const QString shots = qEnvironmentVariable("VELTRANO_GALLERY_DIR"); !shots.isEmpty()) {
        QTest::qWait(300);
        window.grab().save(shots + u"/app-customers.png"_s);
    }

    // A customer's page.
    c.read(goRouterProvider)->goNamed(u"customerDetail"_s, {{u"customerId"_s, u"customer-1"_s}});
    CustomerDetailScreen* page = nullptr;
    // Visibility alone would not do here: the title is read next, so the wait lasts until the page
    // reports a customer.
    ASSERT_TRUE(waitUntil([&] { return (page = window.findChild<CustomerDetailScreen*>()) && page->showsCustomer(); }));
    EXPECT_EQ(page->titleText(), u"Hausverwaltung Venmoor GmbH"_s);
}

TEST_F(DemoForemanApp, AddsAnAppointmentForToday) {
    auto& c = *startup.container;
    auto& window = *this->window;
    c.read(goRouterProvider)->go(u"/calendar"_s);
    CalendarScreen* calendar = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (calendar = window.findChild<CalendarScreen*>()) && calendar->isVisible(); }));
    DayPanel* panel = calendar->dayPanel();
    // Read once, so that the selection, the grid cell and the new appointment are all compared
    // with the same date.
    const QDate today = QDate::currentDate();
    EXPECT_EQ(calendar->selectedDay(), today);
    ASSERT_TRUE(waitUntil([&] { return panel->rows().size() == 2; })) << "the two demo appointments of today";
    EXPECT_EQ(calendar->grid()->cellOf(today.day())->count(), 2);

    // Only a title is typed. The day has to come from the calendar's selection, which the check of
    // the new row's day confirms.
    QTest::keyClicks(panel->titleField(), u"Geruest abholen"_s);
    QTest::mouseClick(panel->addButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return panel->rows().size() == 3; }));
    EXPECT_EQ(panel->rows().last()->titleText(), u"Geruest abholen"_s);
    EXPECT_EQ(panel->rows().last()->appointment().day, today);
    // The grid is waited for separately from the panel, as the two need not update in the same
    // turn of the event loop.
    ASSERT_TRUE(waitUntil([&] { return calendar->grid()->cellOf(today.day())->count() == 3; }));

    if (const QString shots = qEnvironmentVariable("VELTRANO_GALLERY_DIR"); !shots.isEmpty()) {
        QTest::qWait(300);
        window.grab().save(shots + u"/app-calendar.png"_s);
    }
}

}  // namespace
