// Documents written to PDF and read back as a reader sees them.

#include "pdf_fixture.h"
#include "support/pdf_reader.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QPageRanges>
#include <QPrinter>
#include <QTemporaryDir>

using namespace pdf;
using namespace Qt::StringLiterals;
using testing_support::PdfReader;

namespace {

const QColor grey(0xFFBDBDBD);

// Footer shared by the tests that check page numbers. The flexible left text takes the spare width
// and so pushes the count to the right edge. The count is written as "2 / 3" but searched for as
// "2/3", because the flat text the tests read has no spaces.
Block pageFooter(const PageInfo& info) {
    return row({flex(1, text(u"Printed"_s, {.size = 8})),
                content(text(u"%1 / %2"_s.arg(info.number).arg(info.count), {.size = 8}, Align::right))});
}

// A landscape work-log-like document of `rows` rows.
Document logDocument(int rows) {
    // The fixed columns take 34 + 62 + 52 = 148 of the 794 points between the margins (842 - 2 *
    // 24). The content column and the two flexible ones, weighted 3 to 2, share the remaining 646.
    Table t{.columns = {Width::fixed(34), Width::fixed(62), Width::flex(3), Width::fixed(52), Width::flex(2),
                        Width::content()},
            .lines = Table::Lines::grid,
            .lineWidth = 0.5,
            .lineColor = grey,
            .cellPadding = {5, 5, 5, 5},
            .headingPadding = {5, 5, 5, 5},
            .headingBackground = QColor(0xFFEEEEEE),
            .repeatHeading = true};
    // Six headings for six columns: their order must stay in step with the widths above and with
    // the cells of the rows below.
    for (const QString& h : {u"Datum"_s, u"Tag"_s, u"Personen"_s, u"Gesamt"_s, u"Beschreibung"_s, u"Extra"_s})
        t.heading.push_back(text(h, {.size = 9, .bold = true}, Align::center));
    for (int i = 1; i <= rows; ++i) {
        // The line break in the third cell makes a row at least two lines tall. With 9 point text
        // and 5 + 5 padding that is about 28 points or more, so 60 rows need some 1680 points
        // against at most 547 of body height.
        t.rows.push_back({text(QString::number(i), {.size = 9}), text(u"Montag"_s, {.size = 9}),
                          text(u"Anna Muster\n07:00–15:30 · Pause 30 Min. · 8 Std."_s, {.size = 9}),
                          text(u"8 Std."_s, {.size = 9}), text(u"row-%1 Wände gestrichen"_s.arg(i), {.size = 9}),
                          text(u"x"_s, {.size = 9})});
    }
    Document d = pdf_testing::document({text(u"Sarnovik"_s, {.size = 14, .bold = true}), spacer(10), table(t),
                                        spacer(10), text(u"Gesamt: 8 Std."_s, {.size = 11, .bold = true}, Align::right)},
                                       {842, 595}, 24);
    d.title = u"Baustelle Süd"_s;
    d.header = [](const PageInfo&) { return column({text(u"Firma"_s, {.size = 14, .bold = true}), spacer(8)}); };
    d.footer = pageFooter;
    return d;
}

}  // namespace

TEST(Render, LongTableContinuesOnPagesWithHeadingAndPageNumbers) {
    PdfReader pdf(writePdf(logDocument(60)));
    ASSERT_TRUE(pdf.ok());
    const int n = pdf.pageCount();
    // Three pages give a first, a middle and a last one, so the checks below also cover a page
    // that the table merely passes through.
    ASSERT_GE(n, 3);
    EXPECT_EQ(pdf.title(), u"Baustelle Süd"_s);
    QString all;
    for (int i = 0; i < n; ++i) {
        const QString page = pdf.flatText(i);
        EXPECT_EQ(pdf.pageSize(i), QSizeF(842, 595)) << "page " << i;
        EXPECT_TRUE(page.contains(u"Firma"_s)) << "header on page " << i;
        EXPECT_TRUE(page.contains(u"Beschreibung"_s)) << "heading repeated on page " << i;
        EXPECT_TRUE(page.contains(u"%1/%2"_s.arg(i + 1).arg(n))) << "page number on page " << i;
        all += page;
    }
    // Searching for "row-1Wände" instead of "row-1" keeps row 1 from also matching rows 10 to 19.
    // A count of 0 means a row was lost at a page break, 2 that it was printed on both sides of
    // it.
    for (int i = 1; i <= 60; ++i)
        EXPECT_EQ(all.count(u"row-%1Wände"_s.arg(i)), 1) << "row " << i << " printed once";
    EXPECT_TRUE(pdf.flatText(n - 1).contains(u"Gesamt:8Std."_s));
}

// One row is enough: the headings use the bold face and the cells the regular one, so both have to
// be in the file.
TEST(Render, EmbedsItsFonts) {
    PdfReader pdf(writePdf(logDocument(1)));
    const QStringList fonts = pdf.fonts();
    ASSERT_GE(fonts.size(), 2) << "regular and bold";
    EXPECT_TRUE(fonts.join(u'\n').contains(u"Inter-Regular"_s)) << fonts.join(u'\n').toStdString();
    EXPECT_TRUE(fonts.join(u'\n').contains(u"Inter-Bold"_s)) << fonts.join(u'\n').toStdString();
    for (const QString& line : fonts) {
        // Columns are counted from the end because a font type can itself contain a space. The
        // object ID prints as two numbers, so in a line ending "yes yes yes 12 0" emb is at size -
        // 5.
        const QStringList cols = line.simplified().split(u' ');
        // name type encoding emb sub uni object ID: "emb" is the fourth column from the end but two.
        ASSERT_GE(cols.size(), 7);
        EXPECT_EQ(cols.at(cols.size() - 5), u"yes"_s) << line.toStdString();
    }
}

// The spacer makes the text start part way down the first page, so it has to be split in the space
// left there and again on later pages.
TEST(Render, TextTallerThanAPageContinuesLineByLine) {
    QStringList lines;
    // Zero padding and the closing dot make the labels unique: "L001." does not occur in "L010."
    // or "L100.", so a count of 1 proves that a line was neither lost nor repeated.
    for (int i = 1; i <= 150; ++i) lines << u"L%1."_s.arg(i, 3, 10, QChar(u'0'));
    PdfReader pdf(writePdf(pdf_testing::document({spacer(300), text(lines.join(u'\n'), {.size = 10})})));
    ASSERT_GE(pdf.pageCount(), 3);
    const QString all = PdfReader::flat(pdf.allText());
    for (const QString& l : lines) EXPECT_EQ(all.count(l), 1) << l.toStdString();
}

TEST(Render, AlignsTextAndKeepsMargins) {
    Document d = pdf_testing::document({text(u"LEFT"_s), text(u"MIDDLE"_s, {}, Align::center),
                                        text(u"RIGHT"_s, {}, Align::right)},
                                       {400, 300}, 50);
    PdfReader pdf(writePdf(d));
    const QRectF left = pdf.find(0, u"LEFT"_s);
    const QRectF middle = pdf.find(0, u"MIDDLE"_s);
    const QRectF right = pdf.find(0, u"RIGHT"_s);
    // An empty rectangle has no usable position; with its bottom at 0 it could even pass the last
    // comparison below.
    ASSERT_FALSE(left.isEmpty() || middle.isEmpty() || right.isEmpty());
    // The body runs from x = 50 to 400 - 50 = 350, so its middle is 200. The tolerances leave room
    // for the gap between a glyph and its box.
    EXPECT_NEAR(left.left(), 50, 2);
    EXPECT_NEAR(middle.center().x(), 200, 2);
    EXPECT_NEAR(right.right(), 350, 2);
    EXPECT_NEAR(left.top(), 50, 4);
    // The three texts are separate blocks and stack downwards even though they are aligned
    // differently; the extra point lets neighbouring boxes touch.
    EXPECT_LT(left.bottom(), middle.top() + 1);
}

TEST(Render, FitsAnImageIntoItsBox) {
    QImage red(40, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    // A 200 x 50 box centred on a 400 wide body: the 2:1 image becomes 100 x 50.
    Document d = pdf_testing::document({pdf::image(red, {200, 50})}, {500, 200}, 50);
    PdfReader pdf(writePdf(d));
    // At 72 dpi one pixel is one point, so pixel positions compare directly with layout values.
    // The picture should start at 50 + (400 - 100) / 2 = 200 and be 100 wide.
    const QImage page = pdf.render(0, 72);
    QRect found;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            // The loose thresholds accept pixels that rendering has slightly changed. The union
            // starts from a null rectangle, which adds nothing, and grows to the bounds of the red
            // area.
            if (c.red() > 200 && c.green() < 60 && c.blue() < 60) found |= QRect(x, y, 1, 1);
        }
    EXPECT_NEAR(found.left(), 200, 2);
    EXPECT_NEAR(found.width(), 100, 2);
    EXPECT_NEAR(found.top(), 50, 2);
    EXPECT_NEAR(found.height(), 50, 2);
}

TEST(Render, CutsWhatCannotSplitWithAVisibleMark) {
    QImage blue(50, 400, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    // The image box (400 high) is taller than the body (300): it is cut at
    // the bottom of the first page and continues on the second.
    Document d = pdf_testing::document({pdf::image(blue, {50, 400}), text(u"after"_s)}, {300, 400}, 50);
    PdfReader pdf(writePdf(d));
    ASSERT_EQ(pdf.pageCount(), 2);
    EXPECT_TRUE(pdf.flatText(1).contains(u"after"_s));
    // Neither the picture nor the text is red, so red pixels can come only from the cut marks.
    auto countRed = [](const QImage& img) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                n += c.red() > 150 && c.green() < 90 && c.blue() < 90;
            }
        return n;
    };
    auto countBlue = [](const QImage& img) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                n += c.blue() > 200 && c.red() < 60 && c.green() < 60;
            }
        return n;
    };
    // No resolution is passed here, yet the blue count below is compared with an area in points,
    // so the default has to give one pixel per point too.
    const QImage first = pdf.render(0), second = pdf.render(1);
    EXPECT_GT(countRed(first), 0) << "cut mark at the bottom of the first part";
    EXPECT_GT(countRed(second), 0) << "cut mark at the top of the second part";
    // The 50 x 400 picture is drawn as 50 x 300 and 50 x 100, give or take the marks.
    EXPECT_NEAR(countBlue(first) + countBlue(second), 50 * 400, 50 * 8);
}

// The margins leave 200 - 2 * 20 = 160 points, but header and footer ask for 100 + 70 = 170, so no
// height remains for the body.
TEST(Render, HeaderAndFooterThatFillThePageAreAnError) {
    Document d = pdf_testing::document({text(u"body"_s)}, {300, 200}, 20);
    d.header = [](const PageInfo&) { return spacer(100); };
    d.footer = [](const PageInfo&) { return spacer(70); };
    EXPECT_THROW(writePdf(d), LayoutError);
}

TEST(Render, EmptyBodyStillPrintsOnePage) {
    Document d = pdf_testing::document({});
    d.footer = pageFooter;
    PdfReader pdf(writePdf(d));
    ASSERT_EQ(pdf.pageCount(), 1);
    EXPECT_TRUE(pdf.flatText(0).contains(u"1/1"_s));
}

TEST(Render, WritesInTheBackground) {
    // The wait runs an event loop until the task is done, so the result can be checked like that
    // of a plain call.
    const QByteArray bytes = QCoro::waitFor(writePdfInBackground(logDocument(30)));
    PdfReader pdf(bytes);
    ASSERT_TRUE(pdf.ok());
    EXPECT_TRUE(PdfReader::flat(pdf.allText()).contains(u"row-30Wände"_s));

    // The error of the worker reaches the awaiting coroutine.
    Document bad = pdf_testing::document({text(QStringLiteral("x"))}, {100, 100}, 60);
    // Two margins of 60 on a page of 100 leave a negative body size, which must raise the layout
    // error. The document is a by-value parameter, so it lives in the coroutine frame across the
    // suspension. Another exception type is not caught and fails the test.
    auto fails = [](Document d) -> QCoro::Task<bool> {
        try {
            co_await writePdfInBackground(std::move(d));
        } catch (const LayoutError&) {
            co_return true;
        }
        co_return false;
    };
    EXPECT_TRUE(QCoro::waitFor(fails(bad)));
}

TEST(Render, PrintsVectorPagesOfThePrintersRange) {
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(u"out.pdf"_s));
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Landscape);
    // At 72 dpi device units and points would be the same, and a missing scale between them would
    // go unnoticed.
    ASSERT_NE(printer.logicalDpiY(), 72) << "the printer has its own resolution";
    // The full page count comes from the ordinary writer, as the printed file will hold a single
    // page and cannot supply it.
    const int all = [] { return PdfReader(writePdf(logDocument(60))).pageCount(); }();
    ASSERT_GE(all, 3);
    QPageRanges ranges;
    ranges.addPage(2);
    printer.setPageRanges(ranges);

    print(logDocument(60), printer);

    // The file is read straight after printing, so print() must have completed it by the time it
    // returns.
    QFile file(dir.filePath(u"out.pdf"_s));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    PdfReader pdf(file.readAll());
    ASSERT_EQ(pdf.pageCount(), 1) << "only page 2 was asked for";
    EXPECT_TRUE(pdf.flatText(0).contains(u"2/%1"_s.arg(all))) << "page numbers count every page";
    EXPECT_TRUE(pdf.flatText(0).contains(u"Beschreibung"_s)) << "text stays text, not a picture";
    EXPECT_NEAR(pdf.pageSize(0).width(), 842, 1);
}

TEST(PageFormats, RegionDecidesTheInitialFormat) {
    // English appears with both results, Letter for the United States and A4 for the United
    // Kingdom, so the language alone cannot decide. The C locale is expected to give Letter.
    const struct {
        QLocale locale;
        const char* expected;
    } cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), "Letter"},
        {QLocale(QLocale::French, QLocale::Canada), "Letter"},
        {QLocale(QLocale::Spanish, QLocale::Mexico), "Letter"},
        {QLocale::c(), "Letter"},
        {QLocale(QLocale::German, QLocale::Germany), "A4"},
        {QLocale(QLocale::Albanian, QLocale::Albania), "A4"},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "A4"},
    };
    for (const auto& c : cases) EXPECT_EQ(defaultPageFormat(c.locale).name, QString::fromLatin1(c.expected)) << c.locale.name().toStdString();

    EXPECT_EQ(PageFormat::a4().size, QSizeF(595, 842));
    EXPECT_NEAR(PageFormat::a4().margins.left(), 56.69, 0.01);
    EXPECT_EQ(PageFormat::letter().size, QSizeF(612, 792));
    EXPECT_EQ(PageFormat::letter().margins.top(), 72);
    EXPECT_EQ(PageFormat::letter().landscape().size, QSizeF(792, 612));
    // Turning twice must not swap the sides back to 612 x 792: landscape() sets an orientation, it
    // does not toggle one.
    EXPECT_EQ(PageFormat::letter().landscape().landscape().size, QSizeF(792, 612)) << "already landscape";
}

// Two failures are covered: a path that does not exist, and a file that exists but holds no font.
TEST(Themes, AFontThatCannotBeLoadedIsAnError) {
    EXPECT_THROW(loadTheme(u":/no/such/font.ttf"_s, u":/no/such/font.ttf"_s), FontLoadError);
    QTemporaryDir dir;
    QFile junk(dir.filePath(u"junk.ttf"_s));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a font");
    // Closing flushes the bytes to disk before the loader opens the same path.
    junk.close();
    EXPECT_THROW(loadTheme(junk.fileName(), junk.fileName()), FontLoadError);
}
