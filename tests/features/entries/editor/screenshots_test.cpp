// Writes the row editor to PNG files in both themes, German and Albanian,
// at 1280 and 600 pixels, for people to look at. Runs only when
// VELTRANO_GALLERY_DIR names a folder.
#include "editor_fixture.h"

#include "features/entries/presentation/entry_editor_screen.h"
#include "features/entries/presentation/person_card.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace entry_editor_tests;

namespace {

// Nothing here compares pictures; the files are for the eye.
class Screenshots : public EditorTest {};

TEST_F(Screenshots, EntryEditor) {
    const QString out = qEnvironmentVariable("VELTRANO_GALLERY_DIR");
    // Checked before anything is built, so an ordinary test run writes no files.
    if (out.isEmpty()) GTEST_SKIP() << "VELTRANO_GALLERY_DIR not set";
    QDir().mkpath(out);
    // One column of the default type and one for numbers, so the form shows both kinds of field.
    testing_support::await(columns->saveAll({CustomColumn{.id = u"c1"_s, .label = u"Material"_s, .sortIndex = 0},
                                             CustomColumn{.id = u"c2"_s, .label = u"Fläche m²"_s,
                                                          .type = CustomColumnType::number, .sortIndex = 1}}));
    // A plain coloured picture, encoded in memory, stands for a photo.
    QImage picture(160, 120, QImage::Format_RGB32);
    picture.fill(QColor(180, 140, 90));
    QByteArray bytes;
    {
        // The inner block ends the buffer's life before the bytes are used.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "JPG");
    }
    makeContainer(userWithRole(UserRole::foreman));
    loadSite(LocalSitesRepository::firstDemoSiteId);
    // Two themes, two languages and two widths give eight rounds. Theme and language are set
    // before the screens of a round are built.
    for (const bool dark : {false, true}) {
        ui::Theme::apply(dark ? AppTheme::dark() : AppTheme::light());
        for (const auto language : {QLocale::German, QLocale::Albanian}) {
            setLanguage(language);
            for (const int width : {1280, 600}) {
                // Gives for example "dark-sq-600". The first arg() fills %1 and %2 together, the
                // second puts the width into %3.
                const QString tag = u"%1-%2-%3"_s.arg(dark ? u"dark"_s : u"light"_s,
                                                      language == QLocale::German ? u"de"_s : u"sq"_s)
                                        .arg(width);
                // A stored row with its photo, and a new row with an error.
                const EntryEditorArgs edit = thisMonth(LocalSitesRepository::firstDemoSiteId, u"entry-1"_s);
                container->read(entryEditorProvider(edit).notifier());
                auto* screen = show(new EntryEditorScreen(*container, edit), width, 1000);
                // The form appears once the row is loaded, so the photo is added after that.
                testing_support::waitUntil([&] { return screen->view() == EntryEditorScreen::View::form; });
                // The demo row has no photos. This one goes in through the editor, which the
                // screen shares by way of the container.
                container->read(entryEditorProvider(edit).notifier())
                    .addPhotos({Attachment{.id = u"p1"_s, .capturedAt = QDateTime::currentDateTime(), .bytes = bytes}});
                // Lets the event loop run so that layout and painting are done before the grab.
                QTest::qWait(250);
                window->grab().save(out + u"/entry-editor-"_s + tag + u".png"_s);
                // A grab shows what is visible in the window, so the lower end of the form needs
                // scrolling and a second picture.
                if (auto* form = window->findChild<QScrollArea*>(u"entryForm"_s)) {
                    form->verticalScrollBar()->setValue(form->verticalScrollBar()->maximum());
                    QTest::qWait(100);
                    window->grab().save(out + u"/entry-editor-bottom-"_s + tag + u".png"_s);
                }

                auto* fresh = show(new EntryEditorScreen(*container, thisMonth()), width, 1000);
                // Saving an untouched new row, which has no site name yet, brings up the error to
                // be pictured.
                fresh->saveButton()->click();
                QTest::qWait(250);
                window->grab().save(out + u"/entry-editor-new-"_s + tag + u".png"_s);
                if (auto* form = window->findChild<QScrollArea*>(u"entryForm"_s)) {
                    form->verticalScrollBar()->setValue(form->verticalScrollBar()->maximum());
                    QTest::qWait(100);
                    window->grab().save(out + u"/entry-editor-new-bottom-"_s + tag + u".png"_s);
                }
                // The window and what it left in the event queue go before the next round changes
                // theme or language.
                window.reset();
                testing_support::drainEvents();
            }
        }
    }
    // The theme outlives this test, so the light one is put back for those that run after it.
    ui::Theme::apply(AppTheme::light());
}

}  // namespace
