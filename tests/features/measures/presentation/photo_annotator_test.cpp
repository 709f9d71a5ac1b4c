/*
 * Tests the photo annotator on two levels: the geometry and painting functions with plain
 * rectangles and an in-memory image, and the whole page driven by mouse and key events. A page
 * test starts a coroutine that awaits showPhotoAnnotator and stores the answer in outcome, then
 * taps two points, answers the measurement dialog and leaves by save, cancel or close. The outer
 * optional of outcome says that the wait has ended, the inner one whether a photo was handed back.
 * Widgets react through the event loop, so steps are followed by drainEvents or waitUntil before
 * anything is checked.
 */
#include "measures_fixture.h"

#include "features/measures/presentation/widgets/photo_annotator.h"
#include "ui/dialog.h"
#include "ui/text.h"

#include <QBuffer>
#include <QPainter>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace measure_screens;
using testing_support::drainEvents;
using testing_support::waitUntil;

namespace photo_annotator_test {
namespace {

// Encodes a one-coloured picture in memory, so the page has real PNG data to decode without a
// file. The size decides the aspect the canvas reports: 300 by 200 gives 1.5.
QByteArray pngBytes(QSize size, QColor colour = QColor(200, 200, 200)) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST(AnnotatorGeometry, TheImageBoxIsTheLargestOfItsShapeCentred) {
    struct Case {
        QRectF space;
        double aspect;
        QRectF box;
    };
    // The aspect is width divided by height. In 400 by 300 an aspect of 2 uses the full width, is
    // 200 high and leaves 50 above and below. In the fourth case the height is the limit: 100 high
    // makes 133.33 wide, and x is 10 + (300 - 133.33) / 2 = 93.33. An aspect of 0 gives an empty
    // box instead of a division by it.
    const Case cases[] = {
        {{0, 0, 400, 300}, 2.0, {0, 50, 400, 200}},       // wide picture: full width
        {{0, 0, 400, 300}, 0.5, {125, 0, 150, 300}},      // tall picture: full height
        {{16, 16, 400, 400}, 1.0, {16, 16, 400, 400}},    // square in square
        {{10, 20, 300, 100}, 4.0 / 3.0, {93.333333333333343, 20, 133.33333333333334, 100}},
        {{0, 0, 400, 300}, 0.0, {}},                       // no ratio yet
    };
    for (const auto& tc : cases) {
        const QRectF box = annotator::imageBox(tc.space, tc.aspect);
        EXPECT_NEAR(box.x(), tc.box.x(), 1e-9);
        EXPECT_NEAR(box.y(), tc.box.y(), 1e-9);
        EXPECT_NEAR(box.width(), tc.box.width(), 1e-9);
        EXPECT_NEAR(box.height(), tc.box.height(), 1e-9);
    }
}

TEST(AnnotatorGeometry, TapsBecomeFractionsOfTheBoxAndOutsideTapsNothing) {
    // The box starts away from the origin, so its offset has to be subtracted first: (150, 125)
    // becomes (50 / 200, 75 / 100) = (0.25, 0.75).
    const QRectF box(100, 50, 200, 100);
    struct Case {
        QPointF at;
        std::optional<QPointF> fraction;
    };
    const Case cases[] = {
        {{100, 50}, QPointF(0, 0)},     {{300, 150}, QPointF(1, 1)},  // the right and bottom edges give exactly 1
        {{200, 100}, QPointF(0.5, 0.5)}, {{150, 125}, QPointF(0.25, 0.75)},
        {{99.5, 100}, std::nullopt},     {{200, 150.5}, std::nullopt}, {{20, 20}, std::nullopt},
    };
    for (const auto& tc : cases) {
        const auto got = annotator::tapFraction(tc.at, box);
        // This has to stop the test on a mismatch, because the comparison below dereferences the
        // expected value whenever a fraction came back.
        ASSERT_EQ(got.has_value(), tc.fraction.has_value()) << tc.at.x() << "," << tc.at.y();
        if (got) {
            EXPECT_EQ(*got, *tc.fraction);
        }
    }
    // An empty box has no width or height to divide by, so even a tap on its corner gives nothing.
    EXPECT_FALSE(annotator::tapFraction({0, 0}, QRectF()).has_value());
    // A point keeps its place on the photo at any size of the box.
    for (const QRectF& b : {QRectF(0, 0, 200, 100), QRectF(40, 10, 600, 300)}) {
        // pointIn is the inverse of tapFraction. Lines are kept as fractions, so this round trip
        // is what holds them in place when the canvas changes size.
        const QPointF p = annotator::pointIn(b, 0.25, 0.75);
        EXPECT_EQ(*annotator::tapFraction(p, b), QPointF(0.25, 0.75));
    }
    // The plate is the text size plus 7 left and right and 4 above and below, centred on the
    // point: 54 by 24 starts at (100 - 27, 100 - 12).
    EXPECT_EQ(annotator::labelPlate({40, 16}, {100, 100}), QRectF(73, 88, 54, 24));
}

// Lines drawn onto a plain white picture, read back pixel by pixel.
TEST(AnnotatorGeometry, LinesDotsLabelsAndThePendingPointAreDrawn) {
    ui::Theme::apply(AppTheme::light());
    const QColor red(220, 30, 30);
    QImage image(400, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    // The box covers the whole image, so fractions times 400 and 200 give the pixels read below:
    // the first line runs from (40, 50) to (240, 50), the second lies at y 160, the third sits on
    // (360, 100).
    const QRectF box(0, 0, 400, 200);
    const QList<MeasureLine> lines{
        {.id = u"a"_s, .x1 = 0.1, .y1 = 0.25, .x2 = 0.6, .y2 = 0.25, .label = u"3,5 m"_s},
        {.id = u"b"_s, .x1 = 0.1, .y1 = 0.8, .x2 = 0.6, .y2 = 0.8, .label = u"   "_s},
        {.id = u"c"_s, .x1 = 0.9, .y1 = 0.5, .x2 = 0.9, .y2 = 0.5, .label = u""_s},
    };
    {
        // The painter has its own block so that it is finished before the image is saved and read.
        QPainter p(&image);
        annotator::paintLines(p, box, lines, QPointF(0.8, 0.9), red, annotator::labelFont());
    }
    if (const QString dir = qEnvironmentVariable("VELTRANO_GALLERY_DIR"); !dir.isEmpty())
        image.save(dir + u"/annotator-lines.png"_s);
    const auto at = [&](double x, double y) { return image.pixelColor(int(x), int(y)); };
    // The line's stroke, away from its label.
    EXPECT_EQ(at(80, 50), red);
    // The end dots reach 5 beyond the ends; the stroke's round cap only 1.5.
    EXPECT_EQ(at(40, 53), red);
    // 4 above the line is outside the stroke but inside the dot of radius 5; 8 below, in the next
    // check, is outside both.
    EXPECT_EQ(at(240, 46), red);
    EXPECT_EQ(at(40, 58), QColor(Qt::white));
    // The label's dark plate at the midpoint (x 140), the text white on it.
    const QColor plate = at(140 - 20, 50 - 9);
    // Dark with equal red and green means a grey, which rules out the white picture as well as the
    // line colour with its red of 220.
    EXPECT_LT(plate.red(), 90);
    EXPECT_EQ(plate.red(), plate.green());
    // Where the letters fall depends on the font, so one bright pixel anywhere around the midpoint
    // is enough. Asking for green above 200 too keeps the red stroke, with a green of 30, from
    // counting.
    bool white = false;
    for (int x = 120; x < 160 && !white; ++x)
        for (int y = 44; y < 57 && !white; ++y) white = at(x, y).red() > 200 && at(x, y).green() > 200;
    EXPECT_TRUE(white) << "the label's letters";
    // A label of spaces is not drawn: the midpoint of the second line is the stroke only.
    EXPECT_EQ(at(140, 160), red);
    // 8 above the midpoint is where a plate would have covered the white.
    EXPECT_EQ(at(140, 160 - 8), QColor(Qt::white));
    // A line of length 0 is its dots.
    EXPECT_EQ(at(360, 100), red);
    EXPECT_EQ(at(360, 103), red);
    // The pending point: a dot of radius 6.
    EXPECT_EQ(at(320, 180), red);
    // The pending point (0.8, 0.9) lies at (320, 180): 4 below is inside the radius of 6, 8 below
    // is outside.
    EXPECT_EQ(at(320, 184), red);
    EXPECT_EQ(at(320, 188), QColor(Qt::white));
}

class AnnotatorTest : public MeasureScreenTest {
protected:
    // Shows the annotator in a fresh host and returns its page, or null if none appeared. Pass
    // false for waitForPicture when the picture will not arrive, otherwise the call sits out the
    // whole wait.
    PhotoAnnotator* open(MeasurePhoto photo, bool waitForPicture = true) {
        auto* host = show(new QWidget, 900, 700);
        // A test may open the page more than once; an answer left from the last round would end
        // the next wait at once.
        outcome.reset();
        // The lambda captures nothing and takes all it needs as parameters, because those are kept
        // in the coroutine's frame while captures would die with the temporary lambda at its first
        // suspension.
        async::spawn([](state::ProviderContainer& c, QWidget* h, MeasurePhoto p,
                        std::optional<std::optional<MeasurePhoto>>* out) -> QCoro::Task<void> {
            auto showing = showPhotoAnnotator(c, h, std::move(p), u"Gesamt: 172.0 m²"_s);
            *out = co_await std::move(showing);
        }(*container, host, std::move(photo), &outcome));
        drainEvents();
        auto* page = host->findChild<PhotoAnnotator*>();
        if (page && waitForPicture) waitUntil([&] { return page->canvas()->aspect().has_value(); });
        return page;
    }
    // A click at fractions of the picture's box.
    static void tap(PhotoAnnotator* page, double fx, double fy) {
        // The mouse click needs whole pixels, so the fraction the page stores can differ slightly
        // from the one asked for. That is why the tests compare with a tolerance of 0.01.
        const QRectF box = page->canvas()->imageRect();
        QTest::mouseClick(page->canvas(), Qt::LeftButton, {}, annotator::pointIn(box, fx, fy).toPoint());
        drainEvents();
    }
    // No text cancels the dialog, while an empty text confirms it with nothing typed. A failed
    // ASSERT in here leaves only this helper, not the calling test.
    static void answer(PhotoAnnotator* page, std::optional<QString> text) {
        ASSERT_TRUE(waitUntil([&] { return page->measurementDialog() != nullptr; }));
        ui::AppDialog* dialog = page->measurementDialog();
        if (!text) {
            dialog->reject();
        } else {
            auto* field = dialog->findChild<QLineEdit*>(u"measurementField"_s);
            QTest::keyClicks(field, *text);
            QTest::keyClick(field, Qt::Key_Return);
        }
        drainEvents();
    }

    // The starting photo carries its own bytes and one line, so an added line has index 1.
    MeasurePhoto photo{.attachment = Attachment{.id = u"p1"_s, .bytes = pngBytes({300, 200}), .caption = u"Alt"_s},
                       .lines = {MeasureLine{.id = u"old"_s, .x1 = 0.1, .y1 = 0.1, .x2 = 0.2, .y2 = 0.2,
                                             .label = u"1 m"_s}}};
    // The coroutine writes here through a pointer, so this has to be alive when the annotator
    // ends.
    std::optional<std::optional<MeasurePhoto>> outcome;
};

TEST_F(AnnotatorTest, TwoTapsAndAMeasurementDrawALineHandedBackOnSave) {
    PhotoAnnotator* page = open(photo);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->canvas()->aspect());
    EXPECT_DOUBLE_EQ(*page->canvas()->aspect(), 1.5);
    EXPECT_EQ(page->hintText()->sourceText(), u"Ersten Punkt antippen"_s);
    ASSERT_EQ(page->chips().size(), 1);
    EXPECT_EQ(page->chips()[0]->label(), u"1 m"_s);

    tap(page, 0.25, 0.5);
    ASSERT_TRUE(page->pending());
    // The first tap only leaves a pending point; no line exists until the dialog after the second
    // tap is confirmed.
    EXPECT_NEAR(page->pending()->x(), 0.25, 0.01);
    EXPECT_EQ(page->hintText()->sourceText(), u"Zweiten Punkt antippen"_s);
    tap(page, 0.75, 0.5);
    answer(page, u" 3,5 m"_s);
    EXPECT_FALSE(page->pending());
    ASSERT_EQ(page->lines().size(), 2);
    const MeasureLine& drawn = page->lines()[1];
    EXPECT_NEAR(drawn.x1, 0.25, 0.01);
    EXPECT_NEAR(drawn.x2, 0.75, 0.01);
    EXPECT_NEAR(drawn.y2, 0.5, 0.01);
    EXPECT_EQ(drawn.label, u" 3,5 m"_s) << "taken as typed";
    // 36 characters is the length of a UUID written with hyphens and without braces.
    EXPECT_EQ(drawn.id.size(), 36);
    ASSERT_EQ(page->chips().size(), 2);

    if (const QString dir = qEnvironmentVariable("VELTRANO_GALLERY_DIR"); !dir.isEmpty())
        window->grab().save(dir + u"/annotator-page.png"_s);

    typeInto(page->captionField(), u"Nordwand unten "_s);
    QTest::mouseClick(page->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }));
    // The wait above only proves that the page has ended; this proves that it handed back a photo.
    ASSERT_TRUE(outcome->has_value());
    const MeasurePhoto& result = **outcome;
    EXPECT_EQ(result.id(), u"p1"_s);
    EXPECT_EQ(result.attachment.caption, u"Nordwand unten "_s);
    EXPECT_EQ(result.attachment.bytes, photo.attachment.bytes);
    ASSERT_EQ(result.lines.size(), 2);
    EXPECT_EQ(result.lines[0].id, u"old"_s);
    // The answer can arrive before the page is deleted, so its removal may need a wait of its own.
    EXPECT_TRUE(window->findChildren<PhotoAnnotator*>().isEmpty() ||
                waitUntil([&] { return window->findChildren<PhotoAnnotator*>().isEmpty(); }));
}

TEST_F(AnnotatorTest, CancelledMeasurementsEmptyLabelsAndRemovedLines) {
    PhotoAnnotator* page = open(photo);
    ASSERT_NE(page, nullptr);
    // Cancel in the measurement dialog: nothing drawn, the next tap starts anew.
    tap(page, 0.1, 0.1);
    tap(page, 0.9, 0.9);
    answer(page, std::nullopt);
    EXPECT_FALSE(page->pending());
    EXPECT_EQ(page->lines().size(), 1);
    // An empty measurement draws a line without label; the same spot twice a line of length 0.
    tap(page, 0.5, 0.5);
    tap(page, 0.5, 0.5);
    answer(page, u""_s);
    ASSERT_EQ(page->lines().size(), 2);
    EXPECT_EQ(page->lines()[1].label, u""_s);
    // Both clicks land on the same pixel, so the ends are exactly equal and need no tolerance.
    EXPECT_EQ(page->lines()[1].x1, page->lines()[1].x2);
    // A tap in the margin beside the picture does nothing.
    QTest::mouseClick(page->canvas(), Qt::LeftButton, {}, QPoint(2, 2));
    drainEvents();
    EXPECT_FALSE(page->pending());

    // Every line removed through its chip.
    while (!page->chips().isEmpty()) {
        // The chips are asked for anew each round, since removing a line changes the list; the
        // next one is then at index 0.
        QTest::mouseClick(page->chips()[0]->removeButton(), Qt::LeftButton);
        drainEvents();
    }
    EXPECT_TRUE(page->lines().isEmpty());
    QTest::mouseClick(page->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }));
    ASSERT_TRUE(outcome->has_value());
    EXPECT_TRUE((*outcome)->lines.isEmpty());
    EXPECT_EQ((*outcome)->attachment.caption, u"Alt"_s);
}

TEST_F(AnnotatorTest, CancelAndCloseHandBackNothing) {
    // Both ways out are tried after a line and a caption were changed, so an empty answer also
    // shows that the edits were dropped.
    for (const bool viaCross : {false, true}) {
        PhotoAnnotator* page = open(photo);
        ASSERT_NE(page, nullptr);
        tap(page, 0.2, 0.2);
        tap(page, 0.4, 0.4);
        answer(page, u"2 m"_s);
        typeInto(page->captionField(), u"Neu"_s);
        if (viaCross) QTest::mouseClick(page->closeButton(), Qt::LeftButton);
        else QTest::mouseClick(page->cancelButton(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }));
        EXPECT_FALSE(outcome->has_value());
    }
    // The window going away ends the wait too.
    open(photo);
    // Destroying the window takes the page with it. The coroutine must still resume with an empty
    // answer and not wait forever.
    window.reset();
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }));
    EXPECT_FALSE(outcome->has_value());
}

TEST_F(AnnotatorTest, APhotoThatCannotBeLoadedStillTakesItsCaptionAndChips) {
    MeasurePhoto broken = photo;
    broken.attachment.bytes = QByteArray("not a picture");
    auto* host = show(new QWidget, 900, 700);
    // Started by hand, because there is no aspect to wait for with bytes that cannot be decoded.
    async::spawn([](state::ProviderContainer& c, QWidget* h, MeasurePhoto p,
                    std::optional<std::optional<MeasurePhoto>>* out) -> QCoro::Task<void> {
        auto showing = showPhotoAnnotator(c, h, std::move(p), u"Gesamt: 0.0 m²"_s);
        *out = co_await std::move(showing);
    }(*container, host, broken, &outcome));
    drainEvents();
    auto* page = host->findChild<PhotoAnnotator*>();
    ASSERT_NE(page, nullptr);
    // Nothing signals that a picture will not appear, so the page gets a fixed time to try before
    // the checks.
    QTest::qWait(100);
    EXPECT_FALSE(page->canvas()->aspect().has_value());
    EXPECT_FALSE(page->canvas()->findChild<QWidget*>(u"annotatorSpinner"_s)->isHidden());
    QTest::mouseClick(page->canvas(), Qt::LeftButton, {}, page->canvas()->rect().center());
    drainEvents();
    EXPECT_FALSE(page->pending()) << "no taps without a picture";
    QTest::mouseClick(page->chips()[0]->removeButton(), Qt::LeftButton);
    typeInto(page->captionField(), u"Ohne Bild"_s);
    QTest::mouseClick(page->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }));
    ASSERT_TRUE(outcome->has_value());
    EXPECT_EQ((*outcome)->attachment.caption, u"Ohne Bild"_s);
    EXPECT_TRUE((*outcome)->lines.isEmpty());
}

TEST_F(AnnotatorTest, ClosingCancelsThePhotosDownload) {
    // A server that takes the request and never answers.
    QTcpServer server;
    // Without a port the system picks a free one, which the address below reads from serverPort().
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    // Turns null when the server's socket is deleted, which the last check accepts as a closed
    // connection.
    QPointer<QTcpSocket> peer;
    QByteArray request;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        peer = server.nextPendingConnection();
        QObject::connect(peer, &QTcpSocket::readyRead, [&] { request += peer->readAll(); });
    });
    // Without bytes the picture has to come from the url.
    MeasurePhoto remote{.attachment = Attachment{
                            .id = u"r1"_s,
                            .storagePath = u"s/r1.jpg"_s,
                            .url = u"http://127.0.0.1:%1/signed/r1.jpg"_s.arg(server.serverPort())}};
    PhotoAnnotator* page = open(remote, false);
    ASSERT_NE(page, nullptr);
    // The request must have reached the server before the cancel, or there would be no running
    // download to end.
    ASSERT_TRUE(waitUntil([&] { return request.contains("GET /signed/r1.jpg"); }));
    EXPECT_FALSE(page->canvas()->aspect().has_value());
    QTest::mouseClick(page->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }));
    EXPECT_TRUE(waitUntil([&] { return !peer || peer->state() == QAbstractSocket::UnconnectedState; }))
        << "the download ends with the page";
}

}  // namespace
}  // namespace photo_annotator_test
