// The whole app on the in-memory backend: the demo foreman goes from the
// foreman console into the site log's month overview and on into a site.
#include "app/run_app.h"
#include "app/sign_in_page.h"
#include "app/veltrano_app.h"
#include "features/auth/data/demo_accounts.h"
#include "features/auth/presentation/auth_field.h"
#include "features/auth/presentation/sign_in_screen.h"
#include "core/preferences/providers.h"
#include "core/widgets/app_card.h"
#include "features/entries/data/providers.h"
#include "core/widgets/stat_strip.h"
#include "features/employees/presentation/foreman_console.h"
#include "features/sites/presentation/month_screen.h"
#include "features/sites/presentation/site_log_cards.h"
#include "features/sites/presentation/site_log_screen.h"
#include "features/sites/presentation/site_log_table.h"
#include "routing/app_router.h"
#include "support/event_loop.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>

#include <QDate>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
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

// A busy month: a demo site with 2,000 rows, opened in the light theme, shows its table at once
// and reaches its last row by scrolling the page, well within the ordinary wait.
TEST(DemoSiteLog, ABusySiteOpensInTheLightThemeAndScrollsToItsLastRow) {
    QTemporaryDir dir;
    auto startup = app::prepare(std::make_shared<QSettings>(dir.filePath(u"p.ini"_s), QSettings::IniFormat));
    auto& c = *startup.container;
    QCoro::waitFor(c.read(themeModeControllerProvider.notifier()).set(ThemeMode::light));
    const QDate today = QDate::currentDate();
    const QDate first(today.year(), today.month(), 1);
    auto entries = c.read(entriesRepositoryProvider);
    for (int i = 0; i < 2000; ++i) {
        WorkEntry row{.id = u"busy-%1"_s.arg(i), .siteId = u"site-1"_s, .date = first.addDays(i % first.daysInMonth())};
        row.shifts = {WorkerShift{.id = u"busy-shift-%1"_s.arg(i), .workerName = u"Arben Krasniqi"_s,
                                  .startMinutes = 420, .endMinutes = 960, .breakMinutes = 30}};
        row.description = u"Abschnitt %1"_s.arg(i);
        QCoro::waitFor(entries->save(row));
    }

    VeltranoApp window(c);
    window.resize(1280, 820);
    window.show();
    ASSERT_TRUE(testing_support::signInOnThePage(window, QString::fromLatin1(demo_accounts::foremanEmail),
                                                 demo_accounts::Passwords::fromEnvironment().foreman));
    ASSERT_TRUE(waitUntil([&] { return window.findChild<ForemanConsole*>() != nullptr; }));
    c.read(goRouterProvider)->go(u"/plan/site/site-1?month=%1&year=%2"_s.arg(today.month()).arg(today.year()));

    SiteLogScreen* screen = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        screen = window.findChild<SiteLogScreen*>();
        return screen && screen->isVisible() && screen->table() && screen->table()->isVisible() &&
               screen->table()->rows()->rows().size() == 2001;  // and the demo row of the site
    }));
    auto* rows = screen->table()->rows();
    // The page is the scroll area around the table that scrolls up and down (the table's own and
    // the one holding it only scroll sideways). The rows are in before the layouts above them have
    // grown to hold them: its range follows a turn of the event loop later.
    QScrollArea* page = nullptr;
    for (QWidget* w = rows->parentWidget(); w && !page; w = w->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(w); area && area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
            page = area;
    ASSERT_TRUE(page);
    ASSERT_TRUE(waitUntil([&] { return page->verticalScrollBar()->maximum() > 0; })) << "the page scrolls";

    // Ten pages at a time, painting the window after each, until the last row lies in the view.
    // (The table may be wider than the page and scroll sideways: only the height counts here.)
    const int lastY = rows->rows().last().y;
    const int lastHeight = rows->rows().last().height;
    auto lastRowShows = [&] {
        const int top = rows->mapTo(page->viewport(), QPoint(0, lastY)).y();
        return top >= 0 && top + lastHeight <= page->viewport()->height();
    };
    ASSERT_TRUE(waitUntil([&] {
        if (lastRowShows()) return true;
        for (int i = 0; i < 10; ++i) page->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
        window.repaint();
        return false;
    })) << "the last row was not reached by scrolling";
    EXPECT_EQ(rows->rowAt(lastY + lastHeight / 2), int(rows->rows().size()) - 1);
    if (const QString shots = qEnvironmentVariable("VELTRANO_GALLERY_DIR"); !shots.isEmpty())
        window.grab().save(shots + u"/app-site-log-busy-end.png"_s);

    // Narrow, the same rows as cards: the page holds all of them, makes the few in view, and
    // scrolling reaches the last.
    window.resize(700, 820);
    SiteLogCards* cards = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        cards = screen->cards();
        return cards && cards->isVisible() && cards->entryCount() == 2001 && !cards->cards().isEmpty();
    }));
    EXPECT_LT(cards->cards().size(), 200);
    QScrollArea* cardPage = nullptr;
    for (QWidget* w = cards->parentWidget(); w && !cardPage; w = w->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(w); area && area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
            cardPage = area;
    ASSERT_TRUE(cardPage);
    cardPage->verticalScrollBar()->setValue(0);
    auto lastCardShows = [&] {
        const QList<site_log_detail::EntryCard*> made = cards->cards();
        if (made.isEmpty()) return false;
        site_log_detail::EntryCard* last = made.last();
        const int top = last->mapTo(cardPage->viewport(), QPoint(0, 0)).y();
        return last->isVisible() && cards->revealCard(cards->entryCount() - 1) == last && top >= 0 &&
               top + last->height() <= cardPage->viewport()->height();
    };
    ASSERT_TRUE(waitUntil([&] {
        if (lastCardShows()) return true;
        for (int i = 0; i < 10; ++i) cardPage->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
        window.repaint();
        return false;
    })) << "the last card was not reached by scrolling";
    EXPECT_LT(cards->cards().size(), 200) << "cards far above the view go";
    if (const QString shots = qEnvironmentVariable("VELTRANO_GALLERY_DIR"); !shots.isEmpty())
        window.grab().save(shots + u"/app-site-log-busy-cards-end.png"_s);
}

}  // namespace
