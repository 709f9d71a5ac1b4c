// The whole app on the in-memory backend: the demo foreman goes from the
// foreman console into the site log's month overview and on into a site.
#include "app/run_app.h"
#include "app/sign_in_page.h"
#include "app/veltrano_app.h"
#include "features/auth/data/demo_accounts.h"
#include "features/auth/presentation/auth_field.h"
#include "features/auth/presentation/sign_in_screen.h"
#include "core/widgets/app_card.h"
#include "core/widgets/stat_strip.h"
#include "features/employees/presentation/foreman_console.h"
#include "features/sites/presentation/month_screen.h"
#include "routing/app_router.h"
#include "support/event_loop.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using testing_support::waitUntil;

namespace {

TEST(DemoSiteLog, FromTheHomeHubIntoTheMonthOverviewAndASite) {
    QTemporaryDir dir;
    auto startup = app::prepare(std::make_shared<QSettings>(dir.filePath(u"p.ini"_s), QSettings::IniFormat));
    auto& c = *startup.container;
    VeltranoApp window(c);
    window.resize(1280, 820);
    window.show();

    ASSERT_TRUE(testing_support::signInOnThePage(window, QString::fromLatin1(demo_accounts::foremanEmail), demo_accounts::Passwords::fromEnvironment().foreman));

    // The foreman console's hours tile leads to "/plan".
    AppCard* open = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        auto* console = window.findChild<ForemanConsole*>();
        if (!console || !console->isVisible()) return false;
        open = console->stats()->tileCard(0);
        return open != nullptr;
    }));
    QTest::mouseClick(open, Qt::LeftButton);
    auto router = c.read(goRouterProvider);
    ASSERT_TRUE(waitUntil([&] { return router->current().path == u"/plan"_s; }));
    MonthScreen* month = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (month = window.findChild<MonthScreen*>()) && month->isVisible(); }));

    // Today's month lists the two demo sites with their figures.
    ASSERT_TRUE(waitUntil([&] {
        const auto cards = month->siteCards();
        return cards.size() == 2 && cards[0]->entryCount() == u"1 Eintrag"_s && cards[1]->entryCount() == u"1 Eintrag"_s;
    }));
    EXPECT_TRUE(month->newSiteButton()->isVisible()) << "a foreman may start a site";
    auto* card = month->siteCards().first();
    EXPECT_EQ(card->name(), u"Rruga Agim Ramadani 15, Prishtinë"_s);

    if (const QString shots = qEnvironmentVariable("VELTRANO_GALLERY_DIR"); !shots.isEmpty()) {
        QTest::qWait(300);
        window.grab().save(shots + u"/app-plan.png"_s);
    }

    // Into the site: its log for the site's month.
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(40, 40));
    const QDate today = QDate::currentDate();
    ASSERT_TRUE(waitUntil([&] { return router->current().name == u"site"_s; }));
    EXPECT_EQ(router->current().location(),
              u"/plan/site/site-1?month=%1&year=%2"_s.arg(today.month()).arg(today.year()));
    EXPECT_TRUE(waitUntil([&] { return window.findChild<MonthScreen*>() == nullptr; })) << "the overview is left";
}

}  // namespace
