// The whole app on the in-memory backend: the demo foreman writes a new
// quote from the quote list, saves it and opens its page from the list.
#include "app/demo_foreman_app.h"
#include "features/offers/presentation/offer_detail_screen.h"
#include "features/offers/presentation/offer_editor_screen.h"
#include "features/offers/presentation/offers_screen.h"
#include "routing/app_router.h"
#include "support/event_loop.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using testing_support::DemoForemanApp;
using testing_support::waitUntil;

namespace {

TEST_F(DemoForemanApp, WritesANewQuoteAndOpensItsPage) {
    VeltranoApp& window = *this->window;
    window.resize(1400, 900);
    router::Router& router = this->router();

    router.go(u"/offers"_s);
    OffersScreen* list = page<OffersScreen>();
    ASSERT_TRUE(list);
    ASSERT_TRUE(waitUntil([&] { return !list->cards().isEmpty(); })) << "the demo quote";
    const qsizetype before = list->cards().size();
    QTest::mouseClick(list->newButton(), Qt::LeftButton);

    OfferEditorScreen* editor = page<OfferEditorScreen>();
    ASSERT_TRUE(editor);
    ASSERT_TRUE(waitUntil([&] { return editor->mode() == OfferEditorScreen::Mode::editing; }));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    editor->titleField()->setFocus();
    QTest::keyClicks(editor->titleField(), u"Wohnhaus am Hang"_s);
    auto* position = editor->cards()[0];
    position->titleField()->setFocus();
    QTest::keyClicks(position->titleField(), u"Fassade streichen"_s);
    position->quantityField()->setFocus();
    position->quantityField()->selectAll();
    QTest::keyClicks(position->quantityField(), u"120"_s);
    position->unitPriceField()->setFocus();
    QTest::keyClicks(position->unitPriceField(), u"18,50"_s);
    EXPECT_EQ(editor->totalText(), u"2.220,00\u00A0€");
    if (const QString shots = qEnvironmentVariable("VELTRANO_GALLERY_DIR"); !shots.isEmpty()) {
        QTest::qWait(300);
        window.grab().save(shots + u"/app-offer-editor.png"_s);
    }
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);

    list = page<OffersScreen>();
    ASSERT_TRUE(list);
    EXPECT_EQ(router.current().name, u"offerMonths");
    OffersScreen::Card* written = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        if (list->cards().size() != before + 1) return false;
        for (auto* card : list->cards())
            if (card->offer().title == u"Wohnhaus am Hang") written = card;
        return written != nullptr;
    }));
    QTest::mouseClick(written->card(), Qt::LeftButton);

    OfferDetailScreen* detail = page<OfferDetailScreen>();
    ASSERT_TRUE(detail);
    ASSERT_TRUE(waitUntil([&] { return detail->shown() == OfferDetailScreen::Shown::quote; }));
    EXPECT_EQ(router.current().name, u"offerDetail");
    EXPECT_TRUE(detail->titleText().startsWith(u"Angebot AN-"_s)) << detail->titleText().toStdString();
}

}  // namespace
