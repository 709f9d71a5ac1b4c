// The whole app on the in-memory backend: the demo foreman writes a new
// quote from the quote list, saves it and opens its page from the list.
#include "app/run_app.h"
#include "app/sign_in_page.h"
#include "app/veltrano_app.h"
#include "features/auth/data/demo_accounts.h"
#include "features/home/presentation/home_hub_screen.h"
#include "features/offers/presentation/offer_detail_screen.h"
#include "features/offers/presentation/offer_editor_screen.h"
#include "features/offers/presentation/offers_screen.h"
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

// Builds the app by hand on settings in a temporary folder, signs in as the foreman and takes one
// quote through list, editor, list and detail page. The number of cards before the editor opens is
// the yardstick for the saved quote, which is then found by its title. The local page helper is
// shared by all these steps: it looks a screen up by type, stores it in the given pointer and
// waits until it is visible. Locals are destroyed in reverse order, so the window goes before the
// container it refers to, and the folder goes last.
TEST(DemoOffers, WritesANewQuoteAndOpensItsPage) {
    QTemporaryDir dir;
    auto startup = app::prepare(std::make_shared<QSettings>(dir.filePath(u"p.ini"_s), QSettings::IniFormat));
    auto& c = *startup.container;
    VeltranoApp window(c);
    window.resize(1400, 900);
    window.show();
    ASSERT_TRUE(testing_support::signInOnThePage(window, QString::fromLatin1(demo_accounts::foremanEmail),
                                                 demo_accounts::Passwords::fromEnvironment().foreman));
    // Signing in ends with a navigation of its own. Waiting for the home page keeps that
    // navigation from overtaking the route requested below.
    ASSERT_TRUE(waitUntil([&] {
        auto* home = window.findChild<HomeHubScreen*>();
        return home && home->isVisible();
    }));
    // The screen type is deduced from the pointer passed in, so one lambda serves all the screens.
    // The pointer is overwritten on each try and is null after a failed lookup.
    const auto page = [&window]<typename S>(S*& s) {
        return waitUntil([&] { return (s = window.findChild<S*>()) && s->isVisible(); });
    };
    router::Router& router = *c.read(goRouterProvider);

    router.go(u"/offers"_s);
    OffersScreen* list = nullptr;
    ASSERT_TRUE(page(list));
    ASSERT_TRUE(waitUntil([&] { return !list->cards().isEmpty(); })) << "the demo quote";
    // The count is taken after the demo data has loaded. An earlier value could be too low, and
    // the later check for exactly one more card would then fail.
    const qsizetype before = list->cards().size();
    QTest::mouseClick(list->newButton(), Qt::LeftButton);

    OfferEditorScreen* editor = nullptr;
    ASSERT_TRUE(page(editor));
    ASSERT_TRUE(waitUntil([&] { return editor->mode() == OfferEditorScreen::Mode::editing; }));
    window.activateWindow();
    // Without an active window setFocus gives no field the keyboard focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    editor->titleField()->setFocus();
    QTest::keyClicks(editor->titleField(), u"Wohnhaus am Hang"_s);
    auto* position = editor->cards()[0];
    position->titleField()->setFocus();
    QTest::keyClicks(position->titleField(), u"Fassade streichen"_s);
    position->quantityField()->setFocus();
    // The quantity field may already hold a value, so it is selected and the typed 120 replaces
    // it.
    position->quantityField()->selectAll();
    QTest::keyClicks(position->quantityField(), u"120"_s);
    position->unitPriceField()->setFocus();
    QTest::keyClicks(position->unitPriceField(), u"18,50"_s);
    // 120 × 18,50 is 2.220,00; the space before the euro sign is a non-breaking one.
    EXPECT_EQ(editor->totalText(), u"2.220,00\u00A0€");
    if (const QString shots = qEnvironmentVariable("VELTRANO_GALLERY_DIR"); !shots.isEmpty()) {
        QTest::qWait(300);
        window.grab().save(shots + u"/app-offer-editor.png"_s);
    }
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);

    ASSERT_TRUE(page(list));
    EXPECT_EQ(router.current().name, u"offerMonths");
    OffersScreen::Card* written = nullptr;
    // The count is checked first, so the title is searched for only once the list has grown by
    // one. The loop leaves written pointing to the matching card, which the click below needs.
    ASSERT_TRUE(waitUntil([&] {
        if (list->cards().size() != before + 1) return false;
        for (auto* card : list->cards())
            if (card->offer().title == u"Wohnhaus am Hang") written = card;
        return written != nullptr;
    }));
    QTest::mouseClick(written->card(), Qt::LeftButton);

    OfferDetailScreen* detail = nullptr;
    ASSERT_TRUE(page(detail));
    // The page can be visible before its quote has loaded, so the title is read only after the
    // quote is shown.
    ASSERT_TRUE(waitUntil([&] { return detail->shown() == OfferDetailScreen::Shown::quote; }));
    EXPECT_EQ(router.current().name, u"offerDetail");
    EXPECT_TRUE(detail->titleText().startsWith(u"Angebot AN-"_s)) << detail->titleText().toStdString();
}

}  // namespace
