// Printing, the preview and sharing, with the platform's dialogs replaced.

#include "pdf/pdf_preview.h"
#include "pdf_fixture.h"
#include "support/log_capture.h"
#include "support/pdf_reader.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPdfDocument>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace pdf;
using namespace Qt::StringLiterals;
using testing_support::PdfReader;

namespace {

// Prints to a PDF file instead of a printer, like "print to file".
class FakePrintDialog final : public PrintDialog {
public:
    explicit FakePrintDialog(QString file, bool accept = true) : file_(std::move(file)), accept_(accept) {}
    // Records what the dialog was given, then changes the printer as a user would. The records
    // must come first, since the picked paper would otherwise show up in the offered format.
    QCoro::Task<bool> choose(QPrinter& printer, QWidget*) override {
        ++opened;
        jobName = printer.docName();
        offered = pageFormatOf(printer);
        // Writing to a PDF file means that no real printer is needed.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file_);
        // Left unset, the printer keeps the paper it was offered with.
        if (paper) printer.setPageSize(*paper);
        // The output file is set even when the answer is no, so printing after a cancelled dialog
        // would leave a file for the test to find.
        co_return accept_;
    }
    int opened = 0;
    QString jobName;
    PageFormat offered;
    std::optional<QPageSize> paper;  // what the user picks

private:
    QString file_;
    bool accept_;
};

class FakeChooser final : public SaveFileChooser {
public:
    explicit FakeChooser(std::optional<QString> answer) : answer_(std::move(answer)) {}
    // Keeps the suggested name and the title for the test and answers at once. An empty answer
    // stands for a cancelled dialog.
    QCoro::Task<std::optional<QString>> choose(QWidget*, const QString& suggestedName, const Texts& texts) override {
        suggested = suggestedName;
        title = texts.title;
        co_return answer_;
    }
    QString suggested;
    QString title;

private:
    std::optional<QString> answer_;
};

// A document whose page follows the format, turned to landscape.
LayoutFn landscapeLog(int* calls = nullptr, QSizeF* asked = nullptr) {
    // The pointers are captured as they are, so the counter and the size they point to must
    // outlive the returned function. Either may be null when a test does not need it.
    return [calls, asked](const PageFormat& format) {
        if (calls) ++*calls;
        if (asked) *asked = format.size;
        Document d = pdf_testing::document({text(u"Arbeitsbericht Süd"_s, {.size = 12})});
        // The page is turned whatever the format, so 612 × 792 becomes 792 × 612. This tells the
        // page of the document apart from the paper that was asked for.
        d.pageSize = format.landscape().size;
        d.margins = {24, 24, 24, 24};
        d.title = u"Süd"_s;
        return d;
    };
}

// Every label differs from the others, so a test can tell when one ends up in the wrong place.
PreviewTexts texts() {
    PreviewTexts t;
    t.print = u"Drucken"_s;
    t.share = u"Teilen"_s;
    t.error = u"Etwas ist schiefgelaufen"_s;
    t.preview = u"Vorschau"_s;
    t.save.title = u"PDF speichern"_s;
    return t;
}

bool waitForState(PdfPreview& preview, PdfPreview::State state) {
    // Waiting runs the event loop, which lets the preview carry on with its work. It returns at
    // once if the state is already reached, and false after ten seconds.
    return QTest::qWaitFor([&] { return preview.state() == state; }, 10000);
}

}  // namespace

TEST(FileNames, AreSanitised) {
    // Path separators, reserved characters and control characters each become one underscore,
    // while dots and spaces around the stem are trimmed. So "../../etc/passwd.pdf" loses its first
    // two dots, and its three slashes turn into underscores. A stem with nothing left becomes
    // "document", and a name without an extension gets none.
    const struct {
        const char16_t* in;
        const char16_t* out;
    } cases[] = {
        {u"Baustelle Süd.pdf", u"Baustelle Süd.pdf"},
        {u"../../etc/passwd.pdf", u"_.._etc_passwd.pdf"},
        {u"Haus A/B: Keller?.pdf", u"Haus A_B_ Keller_.pdf"},
        {u"a\\b*c\"d<e>f|g.pdf", u"a_b_c_d_e_f_g.pdf"},
        {u"Zeile\nzwei\t.pdf", u"Zeile_zwei_.pdf"},
        {u" .hidden .pdf", u"hidden.pdf"},
        {u".pdf", u"document.pdf"},
        {u"  ...  .pdf", u"document.pdf"},
        {u"Mustermann", u"Mustermann"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sanitizeFileName(QString::fromUtf16(c.in)), QString::fromUtf16(c.out))
            << QString::fromUtf16(c.in).toStdString();
    const QString longName = sanitizeFileName(QString(300, u'x') + u".pdf"_s);
    // The name is shortened in its stem: 116 characters stay before the four of ".pdf", so the
    // file keeps its type.
    EXPECT_EQ(longName.size(), 120);
    EXPECT_TRUE(longName.endsWith(u".pdf"_s));
}

// Invisible format characters would make a name read otherwise than it is
// ("Rechnung<RLO>fdp.exe" shows as "Rechnungexe.pdf"); device names open the
// device instead of a file.
TEST(FileNames, DropFormatCharactersAndAvoidDeviceNames) {
    // Format characters vanish without a trace, whereas U+0085, a control character, becomes an
    // underscore. A name made only of them falls back to "document". Device names are matched in
    // any case, on the part before the first dot and without trailing spaces, so "lpt9.backup.pdf"
    // and "AUX .pdf" get their underscore there. CONTRACT and COM10 only begin like a device name
    // and stay as they are.
    const struct {
        const char16_t* in;
        const char16_t* out;
    } cases[] = {
        {u"Rechnung\u202Efdp.exe", u"Rechnungfdp.exe"},
        {u"Bericht \u2066Süd\u2069.pdf", u"Bericht Süd.pdf"},
        {u"\uFEFFAngebot\u200B 12.pdf", u"Angebot 12.pdf"},
        {u"Haus\u00ADbau.pdf", u"Hausbau.pdf"},
        {u"Bau\U000E0001stelle.pdf", u"Baustelle.pdf"},  // a tag character, outside the basic plane
        {u"Team \U0001F477.pdf", u"Team \U0001F477.pdf"},  // a picture character stays
        {u"\u202E.pdf", u"document.pdf"},
        {u"Zeile\u0085zwei.pdf", u"Zeile_zwei.pdf"},
        {u"CON.pdf", u"CON_.pdf"},
        {u"nul", u"nul_"},
        {u"Com1.pdf", u"Com1_.pdf"},
        {u"lpt9.backup.pdf", u"lpt9_.backup.pdf"},
        {u"AUX .pdf", u"AUX_.pdf"},
        {u"CONTRACT.pdf", u"CONTRACT.pdf"},
        {u"COM10.pdf", u"COM10.pdf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sanitizeFileName(QString::fromUtf16(c.in)), QString::fromUtf16(c.out))
            << QString::fromUtf16(c.in).toStdString();
    // A lone half of a surrogate pair is no character at all.
    const QString lone = u"Plan"_s + QChar(0xD83D) + u".pdf"_s;
    // Only the unpaired half goes; the complete pair of the picture character in the table above
    // is kept.
    EXPECT_EQ(sanitizeFileName(lone), u"Plan.pdf"_s);
}

TEST(Printing, NamesTheJobAndLaysOutForTheChosenPaper) {
    QTemporaryDir dir;
    const QString out = dir.filePath(u"printed.pdf"_s);
    FakePrintDialog dialog(out);
    // Letter differs from the A4 passed in below, so the sizes show which of the two was used at
    // each step.
    dialog.paper = QPageSize(QPageSize::Letter);
    int calls = 0;
    QSizeF asked;
    EXPECT_TRUE(QCoro::waitFor(printDocument(dialog, nullptr, u"Süd.pdf"_s, landscapeLog(&calls, &asked),
                                             PageFormat::a4())));
    // The job has its name by the time the dialog opens.
    EXPECT_EQ(dialog.jobName, u"Süd.pdf"_s);
    EXPECT_EQ(dialog.offered.size, QSizeF(595, 842)) << "the dialog opens on the initial format";
    // One call means that the layout waits for the dialog and is not made for the initial format
    // as well.
    EXPECT_EQ(calls, 1);
    // Letter is 8.5 × 11 inches, which is 612 × 792 points.
    EXPECT_EQ(asked, QSizeF(612, 792)) << "laid out for the paper the user chose";
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file is read back as a PDF, so what is checked is the printed result and not the
    // document handed over.
    PdfReader pdf(file.readAll());
    ASSERT_EQ(pdf.pageCount(), 1);
    EXPECT_EQ(pdf.pageSize(0), QSizeF(792, 612)) << "landscape Letter";
    // flatText gives the text without its spaces, so the expected words are joined.
    EXPECT_TRUE(pdf.flatText(0).contains(u"ArbeitsberichtSüd"_s)) << "vector text, not a picture";
}

TEST(Printing, CancelledDialogPrintsNothing) {
    QTemporaryDir dir;
    FakePrintDialog dialog(dir.filePath(u"printed.pdf"_s), false);
    int calls = 0;
    EXPECT_FALSE(QCoro::waitFor(printDocument(dialog, nullptr, u"x.pdf"_s, landscapeLog(&calls))));
    // The layout is not even started after a cancelled dialog, which saves the work and leaves no
    // file behind.
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(QFile::exists(dir.filePath(u"printed.pdf"_s)));
}

TEST(Preview, ShowsTheDocumentInItsFormatWithTexts) {
    QTemporaryDir dir;
    PreviewOptions options{.fileName = u"Süd.pdf"_s, .format = PageFormat::letter()};
    PdfPreview preview(landscapeLog(), options, texts(), std::make_shared<FakePrintDialog>(dir.filePath(u"p.pdf"_s)),
                       std::make_shared<FakeChooser>(std::nullopt));
    preview.resize(800, 600);
    preview.show();
    // The document is made after the constructor returns, so the pages and buttons can be checked
    // only once the state is ready.
    ASSERT_TRUE(waitForState(preview, PdfPreview::State::ready));
    EXPECT_EQ(preview.document()->pageCount(), 1);
    // Letter turned to landscape shows that both the format of the options and the layout's own
    // page size reach the viewer.
    EXPECT_EQ(preview.document()->pagePointSize(0), QSizeF(792, 612));
    auto* print = preview.findChild<QPushButton*>(u"pdfPrint"_s);
    auto* share = preview.findChild<QPushButton*>(u"pdfShare"_s);
    ASSERT_TRUE(print && share);
    EXPECT_EQ(print->text(), u"Drucken"_s);
    EXPECT_EQ(share->text(), u"Teilen"_s);
    EXPECT_TRUE(print->isEnabled() && share->isEnabled());
    // With PDF_DUMP_DIR set, the preview is also written there as PNG to be looked at.
    if (const QString dump = qEnvironmentVariable("PDF_DUMP_DIR"); !dump.isEmpty()) {
        QTest::qWait(200);
        preview.grab().save(dump + u"/preview.png"_s);
    }

    // Changing the language at run time relabels the existing buttons: the pointers found above
    // are used again and must stay valid.
    PreviewTexts sq = texts();
    sq.print = u"Printo"_s;
    sq.share = u"Shpërndaj"_s;
    preview.setTexts(sq);
    EXPECT_EQ(print->text(), u"Printo"_s);
    EXPECT_EQ(share->text(), u"Shpërndaj"_s);
}

TEST(Preview, WithoutActionBarHasNoButtons) {
    PdfPreview preview(landscapeLog(), {.fileName = u"a.pdf"_s, .actions = false}, texts());
    // Searched without a name, this finds any button at all, so neither of the two may exist.
    EXPECT_EQ(preview.findChild<QPushButton*>(), nullptr);
    // Rendering does not depend on the buttons, nor on the widget being shown.
    EXPECT_TRUE(waitForState(preview, PdfPreview::State::ready));
}

TEST(Preview, RendersAnewWhenTheDataChanges) {
    PdfPreview preview(landscapeLog(), {.fileName = u"a.pdf"_s}, texts());
    ASSERT_TRUE(waitForState(preview, PdfPreview::State::ready));
    // Two changes in a row: only the newest document is shown.
    preview.setDocumentLayout([](const PageFormat& f) {
        Document d = pdf_testing::document({text(u"first"_s)}, f.size);
        return d;
    });
    preview.setDocumentLayout([](const PageFormat& f) {
        Document d = pdf_testing::document({text(u"second"_s), text(u"page two"_s)}, f.size);
        // The spacer is far taller than the page. What is left of it at the page break is dropped,
        // so "page two" opens the second page and the count is 2.
        d.body.insert(d.body.begin() + 1, spacer(2000));
        return d;
    });
    // The state has to leave ready within the call itself. Otherwise the wait below would return
    // at once with the old document.
    EXPECT_EQ(preview.state(), PdfPreview::State::rendering);
    ASSERT_TRUE(waitForState(preview, PdfPreview::State::ready));
    PdfReader pdf(preview.pdf());
    EXPECT_EQ(pdf.pageCount(), 2);
    // Had the first layout finished late and won, its text would stand here.
    EXPECT_TRUE(pdf.flatText(0).contains(u"second"_s));
    // The bytes for sharing and the document in the viewer are kept separately, so both are
    // checked.
    EXPECT_EQ(preview.document()->pageCount(), 2);
}

TEST(Printing, TheJobIsNamedAsItsFileWouldBe) {
    // Job names come from typed names (a site, a person) and end up as file
    // names where a job is printed to a file or spooled.
    const struct {
        const char16_t* in;
        const char16_t* job;
    } cases[] = {
        {u"Süd.pdf", u"Süd.pdf"},
        {u"../../Haus A/B: Keller?.pdf", u"_.._Haus A_B_ Keller_.pdf"},
        {u"Rechnung\u202Efdp.exe", u"Rechnungfdp.exe"},
        {u"Zeile\nzwei.pdf", u"Zeile_zwei.pdf"},
        {u"CON.pdf", u"CON_.pdf"},
        {u" .pdf", u"document.pdf"},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        // A refused dialog is enough, as the name is set before it opens, and each case ends
        // without printing.
        FakePrintDialog dialog(dir.filePath(u"never.pdf"_s), false);
        EXPECT_FALSE(QCoro::waitFor(printDocument(dialog, nullptr, QString::fromUtf16(c.in), landscapeLog())));
        EXPECT_EQ(dialog.jobName, QString::fromUtf16(c.job)) << QString::fromUtf16(c.in).toStdString();
    }

    // The preview prints under its document's name, made safe the same way.
    auto dialog = std::make_shared<FakePrintDialog>(dir.filePath(u"p.pdf"_s));
    // The name is given unsanitised, so the preview itself has to see to it on the way to the
    // printer.
    PdfPreview preview(landscapeLog(), {.fileName = u"Hof 3/4: Süd.pdf"_s, .format = PageFormat::a4()}, texts(), dialog);
    ASSERT_TRUE(waitForState(preview, PdfPreview::State::ready));
    QTest::mouseClick(preview.findChild<QPushButton*>(u"pdfPrint"_s), Qt::LeftButton);
    // The click only starts the printing, so the test waits until the dialog has been opened.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->opened == 1; }, 5000));
    EXPECT_EQ(dialog->jobName, u"Hof 3_4_ Süd.pdf"_s);
}

TEST(Preview, ADocumentThatCannotBeMadeShowsTheError) {
    // The capture must exist before the preview, as the failure is logged while the document is
    // being made.
    testing_support::LogCapture log;
    // The lambda only throws, so its return type has to be written out to fit a layout function.
    PdfPreview preview([](const PageFormat&) -> Document { throw FontLoadError(u":/missing.ttf"_s); },
                       {.fileName = u"a.pdf"_s}, texts());
    ASSERT_TRUE(waitForState(preview, PdfPreview::State::failed));
    auto* failure = preview.findChild<QLabel*>(u"pdfFailure"_s);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->text(), u"Etwas ist schiefgelaufen"_s);
    // Without a document there is nothing to share or print, so both buttons stay off.
    EXPECT_FALSE(preview.findChild<QPushButton*>(u"pdfShare"_s)->isEnabled());
    EXPECT_FALSE(preview.findChild<QPushButton*>(u"pdfPrint"_s)->isEnabled());
    ASSERT_FALSE(log.entries.isEmpty());
    // The cause goes to the log, while the user sees only the general text.
    EXPECT_TRUE(log.entries.last().error.contains(u"missing.ttf"_s));
}

TEST(Preview, PrintOpensTheDialogForTheDocument) {
    QTemporaryDir dir;
    auto dialog = std::make_shared<FakePrintDialog>(dir.filePath(u"p.pdf"_s));
    PdfPreview preview(landscapeLog(), {.fileName = u"Süd.pdf"_s, .format = PageFormat::a4()}, texts(), dialog);
    ASSERT_TRUE(waitForState(preview, PdfPreview::State::ready));
    QTest::mouseClick(preview.findChild<QPushButton*>(u"pdfPrint"_s), Qt::LeftButton);
    // The file appears after the dialog has answered and the layout has run, so waiting for it
    // covers the whole path from the click.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(dir.filePath(u"p.pdf"_s)); }, 5000));
    EXPECT_EQ(dialog->opened, 1);
    EXPECT_EQ(dialog->jobName, u"Süd.pdf"_s);
    EXPECT_FALSE(preview.findChild<QLabel*>(u"pdfMessage"_s)->isVisible());
}

TEST(Preview, ShareSavesUnderTheSanitisedNameWhereTheUserChooses) {
    QTemporaryDir dir;
    const QString target = dir.filePath(u"chosen.pdf"_s);
    auto chooser = std::make_shared<FakeChooser>(target);
    // The print dialog is passed only to reach the chooser's place in the argument list; this test
    // does not open it.
    PdfPreview preview(landscapeLog(), {.fileName = u"Haus A/B.pdf"_s}, texts(), std::make_shared<SystemPrintDialog>(),
                       chooser);
    ASSERT_TRUE(waitForState(preview, PdfPreview::State::ready));
    // Calling share() directly gives a task to wait for, so the file is complete when the next
    // lines read it.
    QCoro::waitFor(preview.share());
    EXPECT_EQ(chooser->suggested, u"Haus A_B.pdf"_s);
    EXPECT_EQ(chooser->title, u"PDF speichern"_s);
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The bytes already rendered are saved as they are, so the file is what the preview showed.
    EXPECT_EQ(file.readAll(), preview.pdf());
}

TEST(Preview, ShareCancelledWritesNothingAndAFailedSaveTellsTheUser) {
    QTemporaryDir dir;
    {
        PdfPreview preview(landscapeLog(), {.fileName = u"a.pdf"_s}, texts(), std::make_shared<SystemPrintDialog>(),
                           std::make_shared<FakeChooser>(std::nullopt));
        ASSERT_TRUE(waitForState(preview, PdfPreview::State::ready));
        QCoro::waitFor(preview.share());
        EXPECT_TRUE(QDir(dir.path()).isEmpty());
        // This preview is never shown, so isVisible() would be false in any case; isHidden() looks
        // at the label's own state.
        EXPECT_TRUE(preview.findChild<QLabel*>(u"pdfMessage"_s)->isHidden());
    }
    {
        testing_support::LogCapture log;
        // The folder does not exist, so the file cannot be opened for writing.
        const QString impossible = dir.filePath(u"no/such/folder/a.pdf"_s);
        PdfPreview preview(landscapeLog(), {.fileName = u"a.pdf"_s}, texts(), std::make_shared<SystemPrintDialog>(),
                           std::make_shared<FakeChooser>(impossible));
        // A label counts as visible only when its window is shown, which the check below relies
        // on.
        preview.show();
        ASSERT_TRUE(waitForState(preview, PdfPreview::State::ready));
        QCoro::waitFor(preview.share());
        auto* message = preview.findChild<QLabel*>(u"pdfMessage"_s);
        EXPECT_TRUE(message->isVisible());
        EXPECT_EQ(message->text(), u"Etwas ist schiefgelaufen"_s);
        EXPECT_TRUE(preview.findChild<QPushButton*>(u"pdfShare"_s)->isEnabled()) << "the user can try again";
        ASSERT_EQ(log.entries.size(), 1);
        EXPECT_EQ(log.entries[0].message, u"share failed"_s);
        EXPECT_TRUE(log.entries[0].error.contains(u"a.pdf"_s)) << log.entries[0].error.toStdString();
        // The file name is enough to find the cause, and a full path could reveal the user's
        // folders.
        EXPECT_FALSE(log.entries[0].error.contains(dir.path())) << "the log never carries a full path";
    }
}

TEST(Printing, ThePrintDialogEndsAsCancelledWhenItsParentGoesAway) {
    // Held by a pointer so that the parent can be destroyed while the dialog is still open.
    auto parent = std::make_unique<QWidget>();
    parent->show();
    QPrinter printer;
    std::optional<bool> chosen;
    // The lambda captures nothing and takes all it needs as parameters, which live in the
    // coroutine's frame. The references lead to locals of the test that outlive the task.
    auto run = [](QWidget* p, QPrinter& pr, std::optional<bool>& out) -> QCoro::Task<void> {
        // The dialog object lives in the coroutine's frame, so it survives while the coroutine is
        // suspended.
        SystemPrintDialog dialog;
        out = co_await dialog.choose(pr, p);
    };
    auto task = run(parent.get(), printer, chosen);
    // The dialog has to be a child of the given widget; finding it shows that the coroutine is now
    // waiting for an answer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return parent->findChild<QDialog*>() != nullptr; }, 2000));
    // Deleting a widget deletes its children, so the dialog goes without anyone pressing a button.
    parent.reset();
    // A value here proves that the coroutine was resumed; left waiting on the deleted dialog, it
    // would never end.
    EXPECT_TRUE(QTest::qWaitFor([&] { return chosen.has_value(); }, 1000));
    EXPECT_EQ(chosen, std::optional<bool>(false));
}
