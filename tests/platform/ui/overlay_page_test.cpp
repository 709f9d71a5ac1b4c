/*
 * Opens overlay pages over plain windows and follows them from outside through geometry, focus,
 * the closed signal and the moment the object is gone. A page deletes itself, so tests that
 * outlast it hold it in a QPointer, which turns null by itself. Whichever way a page ends, by
 * Escape, by close(), with its window or with its owner, the closed signal has to come exactly
 * once.
 */
#include "ui/overlay_page.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A page whose Escape asks before it closes, as a page with unsaved work would.
class AskingPage : public ui::OverlayPage {
public:
    using ui::OverlayPage::OverlayPage;
    int dismissed = 0;
    int closings = 0;

protected:
    void dismiss() override { ++dismissed; }
    void closing() override { ++closings; }
};

TEST(OverlayPage, CoversTheWindowAndFollowsItsSize) {
    QWidget window;
    window.resize(800, 600);
    auto* screen = new QWidget(&window);
    screen->setGeometry(100, 100, 200, 200);
    window.show();
    auto* page = new ui::OverlayPage(screen);
    EXPECT_EQ(page->parentWidget(), &window) << "lies over the window, not the screen that made it";
    EXPECT_FALSE(page->isVisible()) << "hidden until opened";
    page->open();
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(page->geometry(), window.rect());
    EXPECT_EQ(window.focusWidget(), page);
    window.resize(500, 900);
    EXPECT_EQ(page->geometry(), QRect(0, 0, 500, 900));
    page->close();
}

TEST(OverlayPage, ClosesOnceByEscapeOrCloseAndDeletesItself) {
    QWidget window;
    window.resize(800, 600);
    window.show();
    for (const bool escape : {true, false}) {
        QPointer<ui::OverlayPage> page = new ui::OverlayPage(&window);
        auto* layout = new QVBoxLayout(page);
        auto* field = new QLineEdit(page.data());
        layout->addWidget(field);
        QSignalSpy closed(page.data(), &ui::OverlayPage::closed);
        page->open();
        // The key goes to the line edit, not to the page, so Escape must work from a child that
        // has the focus.
        if (escape) QTest::keyClick(field, Qt::Key_Escape);
        else page->close();
        EXPECT_FALSE(page->isVisible()) << escape;
        EXPECT_TRUE(page->isClosed());
        // The page is closed but can still be called, since its deletion waits for the events that
        // qWaitFor runs below. This second call must not add a signal.
        page->close();
        EXPECT_EQ(closed.count(), 1) << escape;
        EXPECT_TRUE(QTest::qWaitFor([&] { return page.isNull(); }, 1000)) << escape;
        EXPECT_EQ(closed.count(), 1) << "no second signal as it goes";
    }
}

TEST(OverlayPage, ReleasesItsWaiterWhenItGoesWithTheWindowOrItsOwner) {
    {
        auto* window = new QWidget;
        window->resize(400, 300);
        window->show();
        QPointer<ui::OverlayPage> page = new ui::OverlayPage(window);
        QSignalSpy closed(page.data(), &ui::OverlayPage::closed);
        page->open();
        // A widget deletes its children, so the page is gone without any event loop, and the
        // signal has to leave during that destruction.
        delete window;
        EXPECT_TRUE(page.isNull());
        EXPECT_EQ(closed.count(), 1) << "destroyed with the window";
    }
    {
        QWidget window;
        window.resize(400, 300);
        auto* screen = new QWidget(&window);
        window.show();
        QPointer<ui::OverlayPage> page = new ui::OverlayPage(screen);
        // The page's parent is the window, so deleting screen alone would not take it along; this
        // call ties the two together.
        page->closeWith(screen);
        QSignalSpy closed(page.data(), &ui::OverlayPage::closed);
        page->open();
        delete screen;  // the route changed
        EXPECT_EQ(closed.count(), 1);
        EXPECT_TRUE(QTest::qWaitFor([&] { return page.isNull(); }, 1000)) << "the page goes with its owner";
    }
}

TEST(OverlayPage, EscapeDoesWhatThePageSays) {
    QWidget window;
    window.resize(400, 300);
    window.show();
    QPointer<AskingPage> page = new AskingPage(&window);
    QSignalSpy closed(page.data(), &ui::OverlayPage::closed);
    page->open();
    QTest::keyClick(page.data(), Qt::Key_Escape);
    // The override only counts and does not call the base, so Escape leaves the page open until
    // close() is called.
    EXPECT_EQ(page->dismissed, 1);
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(closed.count(), 0);
    page->close();
    page->close();
    EXPECT_EQ(page->closings, 1);
    EXPECT_EQ(closed.count(), 1);
}

}  // namespace
