/*
 * Exercises the photo tile, the thumbnail grid and the full-window gallery as real widgets in one
 * test window, using pictures encoded in memory or written to a temporary directory. Pictures load
 * after construction, so tests wait on the event loop before they check a state. The gallery is
 * looked up among the window's children on each call, which means the fixture's helpers act on
 * whichever gallery is open at that moment. Opening a gallery yields a task that ends with its
 * closing, and tests that await it must close the gallery first.
 */
#include "core/data/photo_limits.h"
#include "core/l10n/providers.h"
#include "core/theme/app_theme.h"
#include "features/entries/presentation/photo_gallery.h"
#include "features/entries/presentation/photo_grid.h"
#include "features/entries/presentation/photo_image.h"
#include "features/entries/presentation/photo_loader.h"
#include "features/entries/presentation/tonal_icon_button.h"
#include "photo_fixtures.h"
#include "support/await.h"
#include "support/event_loop.h"
#include "ui/theme.h"
#include "ui/text.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace photo_fixtures;
using namespace Qt::StringLiterals;

namespace {

// Carries its picture in memory and has no URL, so showing it needs no download.
Attachment photo(const QString& id, const QByteArray& bytes, const QString& caption = {}) {
    return Attachment{.id = id, .capturedAt = QDateTime::currentDateTime(), .bytes = bytes,
                      .storagePath = std::nullopt, .url = std::nullopt, .caption = caption};
}

// The reverse of photo(): no bytes, only a URL. An empty url still fills the optional, so the
// image has to cope with a URL that is present but blank.
Attachment stored(const QString& id, const QString& url) {
    return Attachment{.id = id, .capturedAt = QDateTime::currentDateTime(), .bytes = std::nullopt,
                      .storagePath = u"e1/%1.jpg"_s.arg(id), .url = url, .caption = {}};
}

// Ids count from 0 and captions from 1, so "p1" carries "Foto 2". The widths differ too (40, 41,
// 42 and so on), which makes each picture's bytes distinct.
QList<Attachment> photos(int n) {
    QList<Attachment> list;
    for (int i = 0; i < n; ++i) list << photo(u"p%1"_s.arg(i), jpeg(plain(40 + i, 30)), u"Foto %1"_s.arg(i + 1));
    return list;
}

// Waits until loading has ended either way; the caller must still check whether a picture or the
// placeholder came out. An image that already shows a picture passes at once, so this can't be
// used to wait for a replacement.
bool settles(PhotoImage* image) {
    return testing_support::waitUntil([&] { return image->state() != PhotoImage::State::empty; });
}

class PhotoViewsTest : public testing::Test {
protected:
    void SetUp() override {
        ui::Theme::apply(AppTheme::light());
        // The cache outlives a single test, so it is emptied here to make each test load its own
        // pictures.
        photo_loader::clearCache();
        window.resize(900, 700);
        window.show();
    }
    // Queued events run here while the window and the container still exist; both are destroyed
    // with the fixture afterwards.
    void TearDown() override { testing_support::drainEvents(); }

    // Null when no gallery is open. A gallery that is closing but not yet deleted is still found,
    // which is why tests also ask isClosing().
    PhotoGalleryPage* gallery() { return window.findChild<PhotoGalleryPage*>(); }
    // Null when there is no gallery, no child of that name, or a child that is not a T. With the
    // default type, a widget of any class matches by name alone.
    template <typename T = QWidget>
    T* part(const char* name) {
        return gallery() ? gallery()->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    }
    // False for a missing part as well as a hidden one. isVisibleTo() looks only at hiding below
    // the gallery, so the answer doesn't depend on the gallery itself being on screen.
    bool visible(const char* name) {
        QWidget* w = part(name);
        return w && w->isVisibleTo(gallery());
    }
    // Sends a key to the gallery and tells whether it was handled.
    bool press(int key) {
        // A key event starts out accepted, so false comes back only if the receivers ignore it.
        // Sending it directly bypasses keyboard focus and runs the handler before sendEvent()
        // returns.
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(gallery(), &event);
        return event.isAccepted();
    }

    // English texts are fixed here because tests compare labels such as "Close". Declared before
    // window, the container is destroyed after it and so outlives the widgets in the window.
    state::ProviderContainer container{{.overrides = {appL10nProvider.overrideWithValue(AppL10nEn())}}};
    QWidget window;
};

}  // namespace

TEST(FittedRect, PlacesThePictureByTheFit) {
    const QRectF box(0, 0, 100, 100);
    // Cover takes the larger scale, max(100/200, 100/100) = 1, so the picture stays 200 wide and
    // is centred at x = (100 - 200) / 2 = -50. Contain takes the smaller, 0.5, giving 100 by 50 at
    // y = 25.
    EXPECT_EQ(fittedRect({200, 100}, box, BoxFit::cover), QRectF(-50, 0, 200, 100));
    EXPECT_EQ(fittedRect({200, 100}, box, BoxFit::contain), QRectF(0, 25, 100, 50));
    // The picture would fit at twice its size, but scaleDown does not enlarge: it stays 50 by 20,
    // centred at (25, 40).
    EXPECT_EQ(fittedRect({50, 20}, box, BoxFit::scaleDown), QRectF(25, 40, 50, 20));
    EXPECT_EQ(fittedRect({50, 20}, box, BoxFit::fill), box);
}

TEST_F(PhotoViewsTest, PhotoImageShowsBytesUrlsOrThePlaceholder) {
    QTemporaryDir dir;
    const QString file = dir.filePath(u"p.jpg"_s);
    {
        // The inner block destroys the QFile, which flushes and closes it before an image reads
        // the path.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(jpeg(plain(64, 48)));
    }
    struct Case { const char* name; Attachment attachment; PhotoImage::State state; };
    const Case cases[] = {
        {"bytes", photo(u"a"_s, jpeg(plain(64, 48))), PhotoImage::State::picture},
        {"url", stored(u"b"_s, QUrl::fromLocalFile(file).toString()), PhotoImage::State::picture},
        {"url that fails", stored(u"c"_s, QUrl::fromLocalFile(dir.filePath(u"gone.jpg"_s)).toString()),
         PhotoImage::State::placeholder},
        {"bytes that are no picture", photo(u"d"_s, QByteArray("plain text")), PhotoImage::State::placeholder},
        {"neither", stored(u"e"_s, QString()), PhotoImage::State::placeholder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Although it has a parent, the image lives on the stack: its destructor takes it out of
        // the window before the next case.
        PhotoImage image(c.attachment, 92, 92, BoxFit::cover, &window);
        image.show();
        EXPECT_TRUE(settles(&image));
        EXPECT_EQ(image.state(), c.state);
        EXPECT_EQ(image.size(), QSize(92, 92));
        if (c.state == PhotoImage::State::picture) {
            // picture() keeps the decoded 64 by 48 pixels; fitting them to the 92 pixel tile does
            // not change it.
            EXPECT_EQ(image.picture().size(), QSize(64, 48));
        }
    }
}

// A stored file past the download cap is cut off, not held in memory: the
// placeholder shows instead.
TEST_F(PhotoViewsTest, PhotoImageRefusesDownloadsPastTheCap) {
    QTemporaryDir dir;
    // Both files begin with the same valid picture, so only their length can decide between
    // picture and placeholder.
    auto padded = [&](const QString& name, qint64 size) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(jpeg(plain(64, 48)));  // a picture, then zeros that no reader looks at
        EXPECT_TRUE(f.resize(size));
        return QUrl::fromLocalFile(path).toString();
    };
    PhotoImage fits(stored(u"a"_s, padded(u"a.jpg"_s, kMaxPhotoDownloadBytes)), 92, 92, BoxFit::cover, &window);
    fits.show();
    EXPECT_TRUE(settles(&fits));
    EXPECT_EQ(fits.state(), PhotoImage::State::picture) << "the cap itself is allowed";
    PhotoImage past(stored(u"b"_s, padded(u"b.jpg"_s, kMaxPhotoDownloadBytes + 1)), 92, 92, BoxFit::cover, &window);
    past.show();
    EXPECT_TRUE(settles(&past));
    EXPECT_EQ(past.state(), PhotoImage::State::placeholder);
}

TEST_F(PhotoViewsTest, PhotoImageKeepsThePreviousPictureWhileANewOneDecodes) {
    PhotoImage image(photo(u"a"_s, jpeg(plain(64, 48))), 92, 92, BoxFit::cover, &window);
    // The image is not shown in this test, so loading must not depend on visibility.
    ASSERT_TRUE(settles(&image));
    image.setAttachment(photo(u"b"_s, jpeg(plain(30, 20))));
    // Never blank in between: the old picture until the new one is decoded.
    EXPECT_EQ(image.state(), PhotoImage::State::picture);
    EXPECT_FALSE(image.picture().isNull());
    // The state stays at picture throughout, so only the new size, 30 by 20, tells that the
    // replacement has arrived.
    EXPECT_TRUE(testing_support::waitUntil([&] { return image.picture().size() == QSize(30, 20); }));
}

TEST_F(PhotoViewsTest, EmptyGalleryCompletesAtOnceAndShowsNothing) {
    auto task = showPhotoGallery(container, &window, {});
    // Ready without running the event loop: with no photos there is no page whose closing could
    // end the task.
    EXPECT_TRUE(task.isReady());
    EXPECT_EQ(gallery(), nullptr);
}

TEST_F(PhotoViewsTest, SinglePhotoHasNeitherStepButtonsNorCounter) {
    auto shown = showPhotoGallery(container, &window, photos(1));
    ASSERT_NE(gallery(), nullptr);
    // Step buttons are not created at all for one photo, while the pill may exist as long as it is
    // hidden.
    EXPECT_EQ(part("galleryPrevious"), nullptr);
    EXPECT_EQ(part("galleryNext"), nullptr);
    EXPECT_FALSE(visible("galleryCounterPill"));
    EXPECT_EQ(gallery()->counterText(), u""_s);
    EXPECT_EQ(part<ui::Text>("galleryCaption")->text(), u"Foto 1"_s);
    EXPECT_EQ(part("galleryClose")->accessibleName(), u"Close"_s);
    EXPECT_TRUE(press(Qt::Key_Right));  // nowhere to go, but handled
    QTest::mouseClick(part<QAbstractButton>("galleryClose"), Qt::LeftButton);
    testing_support::await(std::move(shown));
    // The task may end before the page is deleted, so a page that is still closing is accepted.
    EXPECT_TRUE(gallery() == nullptr || gallery()->isClosing());
}

TEST_F(PhotoViewsTest, FivePhotosStepByButtonsAndKeysWithinTheEnds) {
    // The start index counts from 0, so 2 opens the third photo.
    auto shown = showPhotoGallery(container, &window, photos(5), 2);
    PhotoGalleryPage* page = gallery();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->geometry(), window.rect());
    EXPECT_TRUE(visible("galleryPrevious"));
    EXPECT_TRUE(visible("galleryNext"));
    EXPECT_TRUE(visible("galleryCounterPill"));
    auto counter = [&] { return part<ui::Text>("galleryCounter")->text(); };
    auto caption = [&] { return part<ui::Text>("galleryCaption")->text(); };
    EXPECT_EQ(counter(), u"3 / 5"_s);
    EXPECT_EQ(caption(), u"Foto 3"_s);

    EXPECT_TRUE(press(Qt::Key_Right));
    EXPECT_EQ(counter(), u"4 / 5"_s);
    EXPECT_EQ(caption(), u"Foto 4"_s);
    QTest::mouseClick(part<QAbstractButton>("galleryNext"), Qt::LeftButton);
    EXPECT_EQ(counter(), u"5 / 5"_s);
    EXPECT_TRUE(press(Qt::Key_Right));  // the last photo: nothing happens
    QTest::mouseClick(part<QAbstractButton>("galleryNext"), Qt::LeftButton);
    EXPECT_EQ(counter(), u"5 / 5"_s);
    QTest::mouseClick(part<QAbstractButton>("galleryPrevious"), Qt::LeftButton);
    EXPECT_TRUE(press(Qt::Key_Left));
    EXPECT_EQ(counter(), u"3 / 5"_s);
    // From 3 the first two presses reach 1, and the other two must leave it there instead of
    // wrapping round.
    for (int i = 0; i < 4; ++i) press(Qt::Key_Left);
    EXPECT_EQ(counter(), u"1 / 5"_s);

    EXPECT_FALSE(press(Qt::Key_A));  // other keys are passed on
    EXPECT_FALSE(press(Qt::Key_Up));
    EXPECT_FALSE(page->isClosing());
    EXPECT_TRUE(press(Qt::Key_Escape));
    EXPECT_TRUE(page->isClosing());
    testing_support::await(std::move(shown));
    // Closing begins at once, but the page is removed only later by the event loop.
    EXPECT_TRUE(testing_support::waitUntil([&] { return gallery() == nullptr; }));
}

TEST_F(PhotoViewsTest, GalleryFollowsSwipesAndClosesOnAClickBesideThePhoto) {
    auto shown = showPhotoGallery(container, &window, photos(3));
    // The point is the centre of the 900 by 700 window; childAt() gives the innermost widget
    // there, and its parent receives the mouse events below.
    QWidget* page = gallery()->childAt(450, 350);
    ASSERT_NE(page, nullptr);
    QWidget* pager = page->parentWidget();
    auto mouse = [&](QEvent::Type type, int x, int y) {
        const QPointF at(x, y);
        QMouseEvent event(type, at, pager->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(pager, &event);
    };
    mouse(QEvent::MouseButtonPress, 700, 350);
    // Ten moves drag 500 pixels to the left, more than half the width, which leads to the next
    // photo. The release that ends the drag must not count as a closing click.
    for (int x = 650; x >= 200; x -= 50) mouse(QEvent::MouseMove, x, 350);
    mouse(QEvent::MouseButtonRelease, 200, 350);
    EXPECT_EQ(gallery()->index(), 1);
    EXPECT_EQ(gallery()->counterText(), u"2 / 3"_s);
    EXPECT_FALSE(gallery()->isClosing());

    mouse(QEvent::MouseButtonPress, 20, 20);  // in the margin, beside the photo
    mouse(QEvent::MouseButtonRelease, 20, 20);
    EXPECT_TRUE(gallery()->isClosing());
    testing_support::await(std::move(shown));
}

TEST_F(PhotoViewsTest, GridShowsRemoveButtonsOnlyWithOnRemove) {
    PhotoGrid plainGrid(container, {.photos = photos(3), .tileSize = 64}, &window);
    EXPECT_TRUE(plainGrid.findChildren<TonalIconButton*>().isEmpty());
    const QList<PhotoImage*> tiles = plainGrid.findChildren<PhotoImage*>();
    ASSERT_EQ(tiles.size(), 3);
    for (PhotoImage* tile : tiles) {
        EXPECT_EQ(tile->size(), QSize(64, 64));
        EXPECT_EQ(tile->fit(), BoxFit::cover);
    }

    QList<QString> removed;
    PhotoGrid editable(container,
                       {.photos = photos(3),
                        .onRemove = [&](const Attachment& a) { removed << a.id; },
                        .tileSize = 92},
                       &window);
    // Buttons are found in photo order, so the second belongs to "p1".
    const QList<TonalIconButton*> buttons = editable.findChildren<TonalIconButton*>(u"photoRemove"_s);
    ASSERT_EQ(buttons.size(), 3);
    EXPECT_EQ(buttons[1]->accessibleName(), u"Remove photo"_s);
    QTest::mouseClick(buttons[1], Qt::LeftButton);
    EXPECT_EQ(removed, QList<QString>{u"p1"_s});
}

TEST_F(PhotoViewsTest, GridPlacesTheTrailingViewAfterTheLastThumbnail) {
    // The grid must adopt this widget, since mapTo() below needs the grid as an ancestor; as its
    // parent, the grid then deletes it.
    auto* add = new QWidget;
    add->setFixedSize(92, 92);
    PhotoGrid grid(container, {.photos = photos(2), .onRemove = [](const Attachment&) {}, .trailing = add, .tileSize = 92},
                   &window);
    // One row needs 3 * 92 + 2 * 8 = 292 pixels, so nothing wraps at this width.
    grid.resize(600, 300);
    grid.show();
    testing_support::drainEvents();
    const QList<PhotoImage*> tiles = grid.findChildren<PhotoImage*>();
    ASSERT_EQ(tiles.size(), 2);
    const QRect last(tiles[1]->mapTo(&grid, QPoint(0, 0)), tiles[1]->size());
    const QRect trailing(add->mapTo(&grid, QPoint(0, 0)), add->size());
    EXPECT_EQ(trailing.top(), last.top());
    // QRect::right() is the last pixel inside the tile, hence the 1 before the gap of 8: a tile
    // starting at 0 ends at 91 and the next starts at 100.
    EXPECT_EQ(trailing.left(), last.right() + 1 + 8);
    const QRect first(tiles[0]->mapTo(&grid, QPoint(0, 0)), tiles[0]->size());
    EXPECT_EQ(last.left(), first.right() + 1 + 8);
}

TEST_F(PhotoViewsTest, TappingAThumbnailOpensTheGalleryAtIt) {
    PhotoGrid grid(container, {.photos = photos(3), .tileSize = 60}, &window);
    grid.resize(400, 100);
    grid.show();
    testing_support::drainEvents();
    // The click goes to the tile around the image, at the middle of its 60 pixels.
    QWidget* second = grid.findChildren<PhotoImage*>()[1]->parentWidget();
    QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(30, 30));
    ASSERT_NE(gallery(), nullptr);
    EXPECT_EQ(gallery()->counterText(), u"2 / 3"_s);
    EXPECT_TRUE(press(Qt::Key_Escape));
}
