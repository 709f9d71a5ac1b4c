// The whole app on the in-memory backend: the demo foreman opens a demo
// site's log, adds a custom column through the table header and deletes a row.
#include "app/run_app.h"
#include "app/sign_in_page.h"
#include "app/veltrano_app.h"
#include "features/auth/data/demo_accounts.h"
#include "features/columns/presentation/column_dialogs.h"
#include "features/sites/presentation/month_screen.h"
#include "core/widgets/empty_state.h"
#include "features/sites/presentation/site_log_screen.h"
#include "features/sites/presentation/site_log_table.h"
#include "routing/app_router.h"
#include "support/event_loop.h"
#include "ui/dialog.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using testing_support::waitUntil;

namespace demo_site_log_rows_test {
namespace {

// Changes a site's log in two ways, through the header and through a row, and checks the table
// after each. The path goes from the home page to the month overview and into the first site card,
// with a wait at each stop until the expected cards or rows are there. Both changes pass through a
// dialog, which is searched for in the window because it opens only after the click. The column is
// added first, while the table still has its single row; the deletion then leaves the empty state.
TEST(DemoSiteLogRows, AColumnIsAddedAndARowDeletedInADemoSite) {
    QTemporaryDir dir;
    auto startup = app::prepare(std::make_shared<QSettings>(dir.filePath(u"p.ini"_s), QSettings::IniFormat));
    auto& c = *startup.container;
    VeltranoApp window(c);
    window.resize(1280, 820);
    window.show();
    ASSERT_TRUE(testing_support::signInOnThePage(window, QString::fromLatin1(demo_accounts::foremanEmail),
                                                 demo_accounts::Passwords::fromEnvironment().foreman));

    // Into the month overview, then into the first demo site.
    auto router = c.read(goRouterProvider);
    // The navigation after signing in has to be finished, or it could replace the month overview
    // requested next.
    ASSERT_TRUE(waitUntil([&] { return router->current().name == u"home"_s; }));
    router->goNamed(u"planMonths"_s);
    MonthScreen* month = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        return (month = window.findChild<MonthScreen*>()) && month->isVisible() && month->siteCards().size() == 2;
    }));
    // The click goes to the point (40, 40) of the card instead of its centre, which is where
    // mouseClick aims by default.
    QTest::mouseClick(month->siteCards().first(), Qt::LeftButton, {}, QPoint(40, 40));
    SiteLogScreen* site = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // The table is checked for null before its rows are read, since the screen can be visible
        // before the table exists.
        return (site = window.findChild<SiteLogScreen*>()) && site->isVisible() && site->table() &&
               site->table()->rows()->rows().size() == 1;
    }));
    EXPECT_EQ(site->title(), u"Rruga Agim Ramadani 15, Prishtinë"_s);

    // A custom column from the table header.
    auto* header = site->table()->header();
    ASSERT_TRUE(header->addButton());
    QTest::mouseClick(header->addButton(), Qt::LeftButton);
    ColumnDialog* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dialog = window.findChild<ColumnDialog*>()) && dialog->isVisible(); }));
    // setText fills the field without key events, so neither an active window nor focus is needed.
    dialog->labelField()->setText(u"Wetter"_s);
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    // The header shows the label in capitals, so "Wetter" is looked for as "WETTER".
    ASSERT_TRUE(waitUntil([&] { return header->titles().contains(u"WETTER"_s); }));
    EXPECT_TRUE(waitUntil([&] { return window.findChild<ColumnDialog*>() == nullptr; })) << "the dialog closed";

    // Delete the row with its bin, confirming.
    auto* rows = site->table()->rows();
    // The click goes to the widget that holds all the rows, at the centre of action 2 in row 0.
    // Both indices count from zero.
    QTest::mouseClick(rows, Qt::LeftButton, {}, rows->actionCenter(0, 2));
    ui::AppDialog* ask = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // Other dialogs of the same class may exist, so the question is recognised by its title
        // and has to be visible.
        for (auto* d : window.findChildren<ui::AppDialog*>())
            if (d->isVisible() && d->windowTitle() == u"Zeile löschen"_s) ask = d;
        return ask != nullptr;
    }));
    for (auto* button : ask->findChildren<QPushButton*>())
        if (button->text() == u"Löschen"_s) QTest::mouseClick(button, Qt::LeftButton);
    // The entry disappears only after the deletion has gone through, so the count and the empty
    // state are checked after this wait.
    ASSERT_TRUE(waitUntil([&] { return site->shownEntries().isEmpty(); }));
    EXPECT_EQ(site->countText(), u"0 Einträge"_s);
    EXPECT_TRUE(site->emptyState()->isVisible());
}

}  // namespace
}  // namespace demo_site_log_rows_test
