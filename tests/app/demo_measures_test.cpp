// The whole app on the in-memory backend: the demo foreman opens the m²
// calculator, makes a new sheet with two surfaces and finds its total in
// the list.
#include "app/demo_foreman_app.h"
#include "core/widgets/app_pill.h"
#include "features/measures/presentation/measure_editor_screen.h"
#include "features/measures/presentation/measure_sheets_screen.h"
#include "routing/app_router.h"
#include "support/event_loop.h"
#include "ui/text.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using testing_support::DemoForemanApp;
using testing_support::waitUntil;

namespace demo_measures_test {
namespace {

// Drives the calculator from the list to the editor and back, and checks the same area at each
// stop. The expected total is 4,5 × 2,6 = 11.7 plus 3 × 2.6 = 7.8, so 19.5 m², first in the
// editor, then on the new card and finally within the list's sum. Each screen is looked up in the
// window after its route change, and data is read only after a wait, because pages and rows arrive
// through the event loop.
TEST_F(DemoForemanApp, ANewSheetWithTwoSurfacesShowsItsTotalInTheList) {
    auto& c = container();
    // The local reference hides the fixture's member of the same name, so the rest of the test can
    // use it as an object.
    VeltranoApp& window = *this->window;

    c.read(goRouterProvider)->go(u"/measure"_s);
    MeasureSheetsScreen* list = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (list = window.findChild<MeasureSheetsScreen*>()) && list->isVisible(); }));
    ASSERT_TRUE(waitUntil([&] { return list->cards().size() == 1; })) << "the demo sheet of this month";
    EXPECT_EQ(list->sumPill()->label(), u"172.00 m²"_s);

    QTest::mouseClick(list->newButton(), Qt::LeftButton);
    MeasureEditorScreen* editor = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (editor = window.findChild<MeasureEditorScreen*>()) && editor->isVisible(); }));
    EXPECT_EQ(c.read(goRouterProvider)->current().location(), u"/measure/new"_s);
    QTest::keyClicks(editor->nameField(), u"Rruga Agim Ramadani 15"_s);
    // The sides are typed once with a comma and once with a dot. The total comes out right only if
    // both are read as decimal separators.
    QTest::keyClicks(editor->cards()[0]->firstSide()->edit(), u"4,5"_s);
    QTest::keyClicks(editor->cards()[0]->secondSide()->edit(), u"2,6"_s);
    QTest::mouseClick(editor->addItemButton(), Qt::LeftButton);
    // The second card is indexed only after it has appeared.
    ASSERT_TRUE(waitUntil([&] { return editor->cards().size() == 2; }));
    QTest::keyClicks(editor->cards()[1]->firstSide()->edit(), u"3"_s);
    QTest::keyClicks(editor->cards()[1]->secondSide()->edit(), u"2.6"_s);
    EXPECT_EQ(editor->totalText(), u"19.5 m²"_s);
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);

    // The list is searched for again, since the pointer from before the editor may no longer be
    // valid.
    ASSERT_TRUE(waitUntil([&] { return (list = window.findChild<MeasureSheetsScreen*>()) && list->isVisible(); }));
    EXPECT_EQ(c.read(goRouterProvider)->current().location(), u"/measure"_s);
    ASSERT_TRUE(waitUntil([&] { return list->cards().size() == 2; }));
    MeasureSheetsScreen::Card* mine = nullptr;
    // The card is found by its name, so the test doesn't depend on the order of the list. Without
    // a match the pointer stays null and the next assertion stops the test.
    for (auto* card : list->cards())
        if (card->nameText()->sourceText() == u"Rruga Agim Ramadani 15"_s) mine = card;
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->pillLabels(), (QStringList{u"19.5 m²"_s, u"2× Fläche"_s}));
    EXPECT_EQ(list->countPill()->label(), u"2 Berechnungen"_s);
    // The 172.00 m² of the demo sheet plus the new 19.5 m² make 191.50 m².
    EXPECT_EQ(list->sumPill()->label(), u"191.50 m²"_s);

    // A picture is saved only when the variable names a folder. The short wait lets the window
    // finish painting first.
    if (const QString shots = qEnvironmentVariable("VELTRANO_GALLERY_DIR"); !shots.isEmpty()) {
        QTest::qWait(300);
        window.grab().save(shots + u"/app-measure-sheets.png"_s);
    }
}

}  // namespace
}  // namespace demo_measures_test
