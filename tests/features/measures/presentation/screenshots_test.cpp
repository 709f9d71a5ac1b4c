// Writes the sheet list, the sheet editor (cards and table) and the photo
// annotator to PNG files in both themes, German and Albanian, at 1280 and
// 600 pixels, for people to look at. Runs only when VELTRANO_GALLERY_DIR
// names a folder.
#include "measures_fixture.h"

#include "features/measures/presentation/measure_editor_screen.h"
#include "features/measures/presentation/measure_sheets_screen.h"
#include "features/measures/presentation/widgets/photo_annotator.h"

#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

using namespace Qt::StringLiterals;
using namespace measure_screens;
using testing_support::await;
using testing_support::drainEvents;
using testing_support::waitUntil;

namespace measures_screenshots_test {
namespace {

// A name of its own lets a test filter pick these pictures apart from the other page tests.
class Screenshots : public MeasureScreenTest {};

// A wall-like picture: a gradient with a window.
QString wallPicture(const QString& path) {
    QImage image(1200, 800, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 0, 800);
    g.setColorAt(0, QColor(196, 186, 170));
    g.setColorAt(1, QColor(150, 140, 125));
    p.fillRect(image.rect(), g);
    // The window spans x 420 to 780 of 1200 and y 220 to 520 of 800, that is 0.35 to 0.65 and
    // 0.275 to 0.65. The lines drawn in the annotator below use these fractions, so a change here
    // has to be carried over there.
    p.fillRect(QRect(420, 220, 360, 300), QColor(70, 90, 110));
    p.setPen(QPen(QColor(240, 240, 235), 14));
    p.drawRect(QRect(420, 220, 360, 300));
    // Painting has to be finished before the image is written.
    p.end();
    image.save(path, "PNG");
    return path;
}

TEST_F(Screenshots, MeasurePages) {
    const QString out = qEnvironmentVariable("VELTRANO_GALLERY_DIR");
    if (out.isEmpty()) GTEST_SKIP() << "VELTRANO_GALLERY_DIR not set";
    QDir().mkpath(out);
    // The long title and several items show how a full card copes with the narrow width; the sheet
    // saved after it has neither title nor items.
    MeasureSheet second = sheetOf(u"s2"_s, today.year(), today.month(), u"Lindenstraße 8, Stuttgart – Treppenhaus und Keller"_s,
                                  {{4.25, 2.6}, {3.1, 2.6}, {6.0, 2.6}});
    second.photos = {MeasurePhoto{.attachment = {.id = u"ph"_s, .bytes = QByteArray()}}};
    await(measures->inner.save(second));
    await(measures->inner.save(sheetOf(u"s3"_s, today.year(), today.month(), u""_s, {})));
    // The picker hands this file over when the add photo button is clicked, so no file dialog is
    // needed.
    picker->files = {wallPicture(dir.filePath(u"wall.png"_s))};

    // Two themes, two languages and two widths make 8 rounds. Each puts its values into the file
    // name, as in light-de-1280, so no round overwrites another.
    for (const bool dark : {false, true}) {
        ui::Theme::apply(dark ? AppTheme::dark() : AppTheme::light());
        for (const auto language : {QLocale::German, QLocale::Albanian}) {
            setLanguage(language);
            for (const int width : {1280, 600}) {
                const QString tag = u"%1-%2-%3"_s.arg(dark ? u"dark"_s : u"light"_s,
                                                      language == QLocale::German ? u"de"_s : u"sq"_s)
                                        .arg(width);
                // The pause gives the page time to settle. It grabs the whole window, so it shows
                // the page that was put there last.
                const auto shoot = [&](const QString& name) {
                    QTest::qWait(250);
                    window->grab().save(out + u"/"_s + name + u"-"_s + tag + u".png"_s);
                };
                auto* list = show(new MeasureSheetsScreen(*container), width, 860);
                // The two sheets saved above and the fixture's own make three. The results of the
                // waits are not checked, so a page that is late is still photographed.
                waitUntil([&] { return list->cards().size() == 3; });
                shoot(u"measure-sheets"_s);

                auto* editor = show(new MeasureEditorScreen(*container, u"sheet-1"_s), width, 1100);
                waitUntil([&] { return editor->mode() == MeasureEditorScreen::Mode::editing; });
                QTest::mouseClick(editor->addPhotoButton(), Qt::LeftButton);
                // The photo has to be in the sheet before annotate(0) can refer to it; the count
                // assumes that the sheet opens without photos.
                waitUntil([&] { return editor->sheet().photos.size() == 1; });
                QTest::mouseClick(editor->addItemButton(), Qt::LeftButton);
                drainEvents();
                shoot(u"measure-editor"_s);
                QTest::mouseClick(editor->viewToggle(), Qt::LeftButton);
                drainEvents();
                shoot(u"measure-editor-table"_s);

                editor->annotate(0);
                PhotoAnnotator* page = nullptr;
                // The aspect is needed as well as the page, since the taps are placed by the
                // picture's box.
                waitUntil([&] { return (page = window->findChild<PhotoAnnotator*>()) && page->canvas()->aspect(); });
                // Without a page the rest of this round is skipped and the next width goes on.
                if (!page) continue;
                const QRectF box = page->canvas()->imageRect();
                // The first line follows the top edge of the painted window, the second runs down
                // its full height just left of it, at 0.32 instead of 0.35.
                for (const auto& [a, b, label] : {std::tuple{QPointF(0.35, 0.275), QPointF(0.65, 0.275), u"3,60 m"_s},
                                                  std::tuple{QPointF(0.32, 0.275), QPointF(0.32, 0.65), u"2,50 m"_s}}) {
                    QTest::mouseClick(page->canvas(), Qt::LeftButton, {}, annotator::pointIn(box, a.x(), a.y()).toPoint());
                    QTest::mouseClick(page->canvas(), Qt::LeftButton, {}, annotator::pointIn(box, b.x(), b.y()).toPoint());
                    waitUntil([&] { return page->measurementDialog() != nullptr; });
                    if (auto* d = page->measurementDialog()) {
                        QTest::keyClicks(d->findChild<QLineEdit*>(), label);
                        // The dialog is photographed once a round, at the second line, when the
                        // first is already drawn behind it.
                        if (label == u"2,50 m"_s) {
                            QTest::qWait(150);
                            d->grab().save(out + u"/measure-annotator-dialog-"_s + tag + u".png"_s);
                        }
                        QTest::keyClick(d->findChild<QLineEdit*>(), Qt::Key_Return);
                    }
                    // The dialog must be gone before the next tap, or the loop could find the old
                    // one and type into it.
                    waitUntil([&] { return page->measurementDialog() == nullptr; });
                }
                // A single tap leaves a pending point, so the picture shows that state next to the
                // finished lines.
                QTest::mouseClick(page->canvas(), Qt::LeftButton, {}, annotator::pointIn(box, 0.8, 0.8).toPoint());
                typeInto(page->captionField(), u"Fenster Nordseite"_s);
                shoot(u"measure-annotator"_s);
                QTest::mouseClick(page->saveButton(), Qt::LeftButton);
                drainEvents();
                // The second click on the toggle undoes the first and brings the cards back.
                QTest::mouseClick(editor->viewToggle(), Qt::LeftButton);
                drainEvents();
                // Scrolls to the end, so that the last picture shows the lower part of the editor.
                for (auto* scroll : editor->findChildren<QScrollArea*>())
                    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
                shoot(u"measure-editor-annotated"_s);
            }
        }
    }
}

}  // namespace
}  // namespace measures_screenshots_test
