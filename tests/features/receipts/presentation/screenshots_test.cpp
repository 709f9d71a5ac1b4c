// Writes the receipt book and the receipt form to PNG files in both themes,
// German and Albanian, at 1280 and 600 pixels, for people to look at. Runs
// only when VELTRANO_GALLERY_DIR names a folder.
#include "receipt_screens_fixture.h"

#include "features/entries/presentation/photo_grid.h"
#include "features/receipts/presentation/receipt_editor_screen.h"
#include "features/receipts/presentation/receipts_screen.h"

#include <QDir>
#include <QPlainTextEdit>

using namespace Qt::StringLiterals;
using namespace receipt_screens;
using testing_support::await;
using testing_support::drainEvents;
using testing_support::waitUntil;

namespace receipt_screenshots {
namespace {

class Screenshots : public ReceiptScreenTest {};

TEST_F(Screenshots, ReceiptPages) {
    // Hides the fixture's temporary `dir` within this test; `photoFile` still writes its JPEG to
    // the temporary one.
    const QString dir = qEnvironmentVariable("VELTRANO_GALLERY_DIR");
    // Without the folder the test counts as skipped, not as failed.
    if (dir.isEmpty()) GTEST_SKIP() << "VELTRANO_GALLERY_DIR not set";
    QDir().mkpath(dir);
    const QByteArray jpeg = photo_fixtures::jpeg(photo_fixtures::plain(120, 90, QColor(210, 190, 150)));
    Receipt paid{.id = u"in"_s, .kind = ReceiptKind::income, .title = u"Anzahlung Wohnhaus Venmoor"_s,
                 .supplier = u"Familie Berisha"_s, .date = QDate(today.year(), today.month(), 1), .gross = 1500};
    paid.photos = {Attachment{.id = u"p1"_s, .bytes = jpeg}, Attachment{.id = u"p2"_s, .bytes = jpeg}};
    await(receipts->inner.save(paid));
    // Title and supplier are long, so the pictures show how a row copes with them at 600 pixels as
    // well as at 1280.
    await(receipts->inner.save(Receipt{.id = u"long"_s, .title = u"Gerüstmiete Kalenderwoche 48 bis 50, Lindenstraße 8, Stuttgart"_s,
                                       .supplier = u"Gerüstbau Krasniqi-Berisha GmbH & Co. KG"_s,
                                       .date = QDate(today.year(), today.month(), 2), .gross = 2380.45}));
    // No title, no supplier and an amount of zero: the barest row the list can show.
    await(receipts->inner.save(Receipt{.id = u"blank"_s, .date = QDate(today.year(), today.month(), 2), .gross = 0}));

    // Two themes, two languages and two widths make eight passes with three pictures each, 24
    // files in all.
    for (const bool dark : {false, true}) {
        ui::Theme::apply(dark ? AppTheme::dark() : AppTheme::light());
        for (const auto language : {QLocale::German, QLocale::Albanian}) {
            setLanguage(language);
            for (const int width : {1280, 600}) {
                // Gives for example "light-de-1280", so the list picture is saved as
                // "receipts-light-de-1280.png".
                const QString tag = u"%1-%2-%3"_s.arg(dark ? u"dark"_s : u"light"_s,
                                                      language == QLocale::German ? u"de"_s : u"sq"_s)
                                        .arg(width);
                const auto shoot = [&](const QString& name) {
                    // Keeps the event loop running for a quarter of a second, so layout and
                    // painting can settle before the window is grabbed.
                    QTest::qWait(250);
                    window->grab().save(dir + u"/"_s + name + u"-"_s + tag + u".png"_s);
                };
                auto* list = show(new ReceiptsScreen(*container), width, 860);
                // The demo receipt and the three saved above.
                waitUntil([&] { return list->rows().size() == 4; });
                shoot(u"receipts"_s);

                auto* editor = show(new ReceiptEditorScreen(*container, u"in"_s), width, 860);
                waitUntil([&] { return editor->showsForm(); });
                // Typed into the form but not saved, so each pass loads the same receipt from the
                // store again.
                editor->noteField()->setPlainText(u"Überweisung am Monatsende\nRest nach Abnahme"_s);
                shoot(u"receipt-edit"_s);

                picker->files = {photoFile(u"shot.jpg"_s)};
                // Holds the pick open, so the form stays busy long enough to be photographed.
                picker->hold = true;
                auto* fresh = show(new ReceiptEditorScreen(*container, std::nullopt), width, 860);
                QTest::mouseClick(fresh->addPhotoTile(), Qt::LeftButton);
                waitUntil([&] { return fresh->isBusy(); });
                shoot(u"receipt-new-busy"_s);
                picker->hold = false;
                // The pick has to end while its form still exists, because the next pass replaces
                // the window.
                waitUntil([&] { return !fresh->isBusy(); });
            }
        }
    }
}

}  // namespace
}  // namespace receipt_screenshots
