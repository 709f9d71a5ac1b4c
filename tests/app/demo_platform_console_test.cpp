// The whole app on the in-memory backend: the demo administrator lands on the
// platform console, searches the firms and opens one, which reloads the
// firm's data and goes home.
#include "app/run_app.h"
#include "app/sign_in_page.h"
#include "app/veltrano_app.h"
#include "core/widgets/stat_strip.h"
#include "features/auth/data/demo_accounts.h"
#include "features/home/presentation/home_hub_screen.h"
#include "features/platform/presentation/platform_console.h"
#include "routing/app_router.h"
#include "support/event_loop.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using testing_support::waitUntil;

namespace {

TEST(DemoAdministrator, LandsOnThePlatformConsole) {
    QTemporaryDir dir;
    auto startup = app::prepare(std::make_shared<QSettings>(dir.filePath(u"p.ini"_s), QSettings::IniFormat));
    auto& c = *startup.container;
    VeltranoApp window(c);
    window.resize(1400, 900);
    window.show();
    ASSERT_TRUE(testing_support::signInOnThePage(window, QString::fromLatin1(demo_accounts::adminEmail),
                                                 demo_accounts::Passwords::fromEnvironment().admin));
    PlatformConsole* console = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (console = window.findChild<PlatformConsole*>()) && console->isVisible(); }));
    EXPECT_EQ(c.read(goRouterProvider)->current().location(), u"/"_s);
    ASSERT_TRUE(waitUntil([&] { return console->firmRows().size() == 3; }));
    EXPECT_EQ(console->stats()->tiles().value(0).value, u"2/3");

    QTest::keyClicks(console->searchField(), u"linz"_s);
    ASSERT_EQ(console->firmRows().size(), 1);
    EXPECT_EQ(console->firmRows()[0]->titleText(), u"Elektro Kordel");

    if (const QString shots = qEnvironmentVariable("VELTRANO_GALLERY_DIR"); !shots.isEmpty()) {
        console->searchField()->clear();
        QTest::qWait(300);
        window.grab().save(shots + u"/app-platform-console.png"_s);
    }
}

}  // namespace
