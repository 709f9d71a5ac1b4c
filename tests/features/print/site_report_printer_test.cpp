/*
 * Prints site reports from small made-up months and reads the PDFs back to check texts, page
 * sizes, positions, pixels and fonts. Small helpers make the input, build runs the printer and
 * waits for the bytes, and PdfReader takes them apart. Texts are compared in flattened form, so
 * the expected string has to be flattened in the same way as the page text. The parameterised
 * suite covers German and Albanian, while English has a test of its own. One test goes through a
 * print dialog that writes to a file instead of through build.
 */
#include "core/utils/date_format.h"
#include "core/utils/duration_format.h"
#include "features/print/site_report_printer.h"
#include "support/await.h"
#include "support/file_print_dialog.h"
#include "support/pdf_reader.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDate>
#include <QImage>
#include <QPrinter>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using testing_support::FilePrintDialog;
using testing_support::PdfReader;

// Test programs compile their files in batches: this file's names stay its own.
namespace site_report_printer_test {

namespace {

// Times are minutes since midnight. An end before the start means a shift past midnight: 22 * 60
// to 6 * 60 with a pause of 30 is expected to count 1440 - 1320 + 360 - 30 = 450 minutes. The id
// is copied from the name before the name is moved away, so two shifts with one name share an id.
WorkerShift shift(QString name, int start, int end, int pause, QString note = {}) {
    WorkerShift s;
    s.id = name;
    s.workerName = std::move(name);
    s.startMinutes = start;
    s.endMinutes = end;
    s.breakMinutes = pause;
    s.note = std::move(note);
    return s;
}

// The id is built from the date, so two entries for one day would get the same id. The keys of
// custom are column ids such as c0, not the labels that are printed.
WorkEntry entry(QDate date, QList<WorkerShift> shifts, QString description = {}, QMap<QString, QString> custom = {}) {
    WorkEntry e;
    e.id = u"e-"_s + date.toString(Qt::ISODate);
    e.siteId = u"s1"_s;
    e.date = date;
    e.shifts = std::move(shifts);
    e.description = std::move(description);
    e.customValues = std::move(custom);
    return e;
}

Site site() { return {.id = u"s1"_s, .name = u"Haus Lindner"_s, .year = 2026, .month = 3}; }

Company company() {
    Company c;
    c.name = u"Malerbetrieb Krasniqi"_s;
    return c;
}

// Gives the first n columns with the ids c0, c1 and c2. There are three labels and the loop
// indexes them directly, so n must not exceed 3; 0 gives an empty list.
QList<CustomColumn> columns(int n) {
    const QStringList labels{u"Gerüst"_s, u"Material"_s, u"Wetter"_s};
    QList<CustomColumn> out;
    for (int i = 0; i < n; ++i) out.push_back({.id = u"c%1"_s.arg(i), .label = labels[i], .sortIndex = i});
    return out;
}

// A month with several shifts on every working day, long enough for several pages.
QList<WorkEntry> longMonth() {
    QList<WorkEntry> out;
    // One entry for each of the 31 days of March, with three shifts apiece. Only the third shift
    // has a note, so its text occurs once per entry and can be used to count the printed rows.
    for (int day = 1; day <= 31; ++day)
        out.push_back(entry(QDate(2026, 3, day),
                            {shift(u"Anna Muster"_s, 7 * 60, 15 * 60 + 30, 30), shift(u"Besnik Gashi"_s, 7 * 60, 16 * 60, 60),
                             shift(u"Jonas Weber"_s, 6 * 60, 14 * 60, 30, u"Material geholt"_s)},
                            u"Wände gespachtelt, Raum %1"_s.arg(day)));
    return out;
}

// The printer is a temporary, which lives until the end of the full expression. The await has to
// stay inside that expression, so that the printer is still there while the task runs. The format
// is passed upright, and the printer is expected to turn it to landscape.
QByteArray build(const SiteReportPrinter::Input& in, const pdf::PageFormat& format = pdf::PageFormat::a4()) {
    return testing_support::await(
        SiteReportPrinter{}.build(in.columns, in.company, in.entries, format, in.l10n, in.languageCode, in.site));
}

// What one language is expected to print. The tests pick headings by position: 0 is the date, 2
// the people and times, 3 the word for the total, which also starts the total line, and 4 the
// description. Their order must therefore stay the same in each language.
struct LanguageCase {
    const char* name;
    AppL10n l10n;
    QString code;
    QString title;
    QStringList headings;
    QString total;    // "Gesamt: " with the zero duration
    QString printed;  // the footer's start
    QString month;
};

// The list is built on first use and kept until the program ends, so references into it stay
// valid. The suite's parameters are indexes into this list: a further language is covered by the
// suite only once its index is added where the suite is instantiated.
const std::vector<LanguageCase>& languages() {
    static const std::vector<LanguageCase> all{
        {"German", AppL10nDe(), u"de"_s, u"Sarnovik"_s,
         {u"Datum"_s, u"Tag"_s, u"Personen & Arbeitszeiten"_s, u"Gesamt"_s, u"Beschreibung der Arbeit"_s},
         u"Gesamt: 0 Std."_s, u"Gedruckt am "_s, u"März 2026"_s},
        {"Albanian", AppL10nSq(), u"sq"_s, u"Ditar pune"_s,
         {u"Data"_s, u"Dita"_s, u"Personat & oraret"_s, u"Totali"_s, u"Përshkrimi i punës"_s},
         u"Totali: 0 orë"_s, u"Printuar më "_s, u"mars 2026"_s},
    };
    return all;
}

class SiteReportLanguages : public ::testing::TestWithParam<size_t> {};

TEST_P(SiteReportLanguages, EmptyMonthPrintsHeaderHeadingAndZeroTotal) {
    const LanguageCase& lang = languages()[GetParam()];
    // No entries and no custom columns: the report still has to come out as one full page and not
    // as an empty document.
    PdfReader pdf(build({columns(0), company(), {}, lang.l10n, lang.code, site()}));
    ASSERT_TRUE(pdf.ok());
    EXPECT_EQ(pdf.pageCount(), 1);
    EXPECT_EQ(pdf.title(), u"Haus Lindner"_s);
    const QSizeF size = pdf.pageSize(0);
    EXPECT_NEAR(size.width(), 841.9, 1) << "A4 turned to landscape";
    EXPECT_NEAR(size.height(), 595.3, 1);
    const QString text = pdf.flatText(0);
    // The expected footer is worked out at run time, because it carries the current date in the
    // short form of the language.
    for (const QString& s : QStringList{u"Malerbetrieb Krasniqi"_s, lang.title, u"Haus Lindner"_s, lang.month,
                                        lang.total, lang.printed + formatShortDateFor(lang.code, QDate::currentDate()),
                                        u"1 / 1"_s})
        EXPECT_TRUE(text.contains(PdfReader::flat(s))) << s.toStdString() << " missing in " << text.toStdString();
    for (const QString& heading : lang.headings)
        EXPECT_TRUE(text.contains(PdfReader::flat(heading))) << heading.toStdString();
}

TEST_P(SiteReportLanguages, LongMonthRepeatsHeadingAndNumbersEveryPage) {
    const LanguageCase& lang = languages()[GetParam()];
    const QList<WorkEntry> month = longMonth();
    PdfReader pdf(build({columns(1), company(), month, lang.l10n, lang.code, site()}));
    ASSERT_TRUE(pdf.ok());
    const int pages = pdf.pageCount();
    // At least three pages, so that there is also a middle page, with a page break both before and
    // after it.
    ASSERT_GE(pages, 3);
    for (int p = 0; p < pages; ++p) {
        const QString text = pdf.flatText(p);
        EXPECT_TRUE(text.contains(u"%1/%2"_s.arg(p + 1).arg(pages))) << "page " << p + 1;
        EXPECT_TRUE(text.contains(PdfReader::flat(lang.headings[2]))) << "heading repeated on page " << p + 1;
        EXPECT_TRUE(text.contains(u"Gerüst"_s)) << "custom heading repeated on page " << p + 1;
        EXPECT_TRUE(text.contains(u"MalerbetriebKrasniqi"_s)) << "header on page " << p + 1;
        EXPECT_TRUE(text.contains(PdfReader::flat(lang.printed))) << "footer on page " << p + 1;
        // Landscape on every page.
        EXPECT_GT(pdf.pageSize(p).width(), pdf.pageSize(p).height());
    }
    // By the shifts of longMonth a day has 480 + 480 + 450 = 1410 minutes, and 31 days have 43710,
    // which is 728 hours and 30 minutes. The total is looked for on the last page.
    int total = 0;
    for (const WorkEntry& e : month) total += e.totalMinutes();
    const QString totalLine = PdfReader::flat(lang.headings[3] + u": "_s + formatHoursMinutes(total, lang.l10n));
    EXPECT_TRUE(pdf.flatText(pages - 1).contains(totalLine)) << totalLine.toStdString();
    // Every row is printed exactly once, none lost or doubled at the page breaks.
    const QString all = PdfReader::flat(pdf.allText());
    // With one note per entry the count must be 31: a lost row would give 30, a doubled one 32.
    EXPECT_EQ(all.count(u"Materialgeholt"_s), month.size());
}

// The case's name becomes the end of the test name. GoogleTest accepts only letters, digits and
// underscores there, and the names must differ from each other.
INSTANTIATE_TEST_SUITE_P(Languages, SiteReportLanguages, ::testing::Values(size_t(0), size_t(1)),
                         [](const auto& info) { return std::string(languages()[info.param].name); });

TEST(SiteReportPrinter, OneEntryPrintsEveryShiftWithTimesBreaksAndNotes) {
    // The first shift crosses midnight: 480 minutes less 30 is 7 Std. 30 Min. The second lasts 60
    // minutes with a break of 90 and must count as 0, not as -30, or the total would drop to 7
    // Std. Custom values are given for c0 and c2 only, so the middle column prints its heading
    // with an empty cell.
    const QList<WorkEntry> entries{
        entry(QDate(2026, 3, 5),
              {shift(u"Anna Muster"_s, 22 * 60, 6 * 60, 30, u"  Nachtschicht  "_s),
               shift(u"Besnik Gashi"_s, 8 * 60, 9 * 60, 90, u"   "_s)},
              u"Fassade grundiert"_s, {{u"c0"_s, u"Ja"_s}, {u"c2"_s, u"Regen"_s}})};
    PdfReader pdf(build({columns(3), company(), entries, AppL10nDe(), u"de"_s, site()}));
    ASSERT_TRUE(pdf.ok());
    ASSERT_EQ(pdf.pageCount(), 1);
    const QString text = PdfReader::flatTimes(pdf.text(0));
    for (const QString& s : QStringList{
             u"5"_s, u"Donnerstag"_s, u"Anna Muster"_s, u"22:00–06:00 · Pause 30 Min. · 7 Std. 30 Min."_s,
             u"Nachtschicht"_s, u"Besnik Gashi"_s, u"08:00–09:00 · Pause 90 Min. · 0 Std."_s, u"Fassade grundiert"_s,
             u"Gerüst"_s, u"Material"_s, u"Wetter"_s, u"Ja"_s, u"Regen"_s, u"Gesamt: 7 Std. 30 Min."_s})
        EXPECT_TRUE(text.contains(PdfReader::flatTimes(s))) << s.toStdString() << " missing in " << text.toStdString();

    // A note of blanks adds no line: the next paragraph follows the times directly.
    const QString raw = pdf.text(0);
    // The search starts at the second shift's break, behind which the first shift's note must not
    // come up again.
    const qsizetype times = raw.indexOf(u"Pause 90 Min."_s);
    ASSERT_GE(times, 0);
    EXPECT_FALSE(raw.mid(times).contains(u"Nachtschicht"_s));
    // The real note stands on its own line under the first shift's times.
    const QRectF timesBox = pdf.find(0, u"· Pause 30"_s);
    const QRectF noteBox = pdf.find(0, u"Nachtschicht"_s);
    ASSERT_FALSE(timesBox.isEmpty());
    ASSERT_FALSE(noteBox.isEmpty());
    // The y axis runs downwards, so a larger top is lower on the page. The slack of 1 lets the two
    // boxes touch or overlap slightly.
    EXPECT_GT(noteBox.top(), timesBox.bottom() - 1);
}

TEST(SiteReportPrinter, HeadingsStayOnOneLineInEveryLanguage) {
    // The narrow fixed columns hold their headings without wrapping.
    for (const LanguageCase& lang : languages()) {
        PdfReader pdf(build({columns(0), company(), {}, lang.l10n, lang.code, site()}));
        const QRectF date = pdf.find(0, lang.headings[0]);
        // The second box belongs to heading 4, the description of the work. It serves as the
        // reference for the height at which the date heading should stand: centres within 2 of
        // each other mean the same line.
        const QRectF day = pdf.find(0, lang.headings[4]);
        ASSERT_FALSE(date.isEmpty()) << lang.name;
        EXPECT_LT(date.height(), 14) << lang.name << ": the date heading wrapped";
        EXPECT_NEAR(date.center().y(), day.center().y(), 2) << lang.name;
    }
}

TEST(SiteReportPrinter, EnglishBreakAndLetterInLandscape) {
    // 07:00 to 15:00 is 480 minutes, and less a break of 45 it leaves 435, or 7h 15min. The row
    // and the total show the same figure, as there is only one shift.
    const QList<WorkEntry> entries{entry(QDate(2026, 3, 2), {shift(u"Anna"_s, 7 * 60, 15 * 60, 45)})};
    PdfReader pdf(build({{}, company(), entries, AppL10nEn(), u"en"_s, site()}, pdf::PageFormat::letter()));
    ASSERT_TRUE(pdf.ok());
    EXPECT_NEAR(pdf.pageSize(0).width(), 792, 1);
    EXPECT_NEAR(pdf.pageSize(0).height(), 612, 1);
    const QString text = PdfReader::flatTimes(pdf.text(0));
    for (const QString& s : {u"Work log"_s, u"Monday"_s, u"07:00–15:00 · Break 45min · 7h 15min"_s,
                             u"Total: 7h 15min"_s, u"March 2026"_s, u"Printed on"_s})
        EXPECT_TRUE(text.contains(PdfReader::flatTimes(s))) << s.toStdString() << " missing in " << text.toStdString();
}

TEST(SiteReportPrinter, LogoPrintsInTheHeaderWhenPresent) {
    QImage logo(40, 40, QImage::Format_RGB32);
    logo.fill(Qt::red);
    QByteArray png;
    // The company keeps its logo as encoded bytes, so the image is written as a PNG through a
    // buffer into png. This has to happen before png is assigned, since the company would
    // otherwise get an empty array.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "PNG");
    Company withLogo = company();
    withLogo.logo = png;

    // Counts the red pixels in a square of 36 by 36 near the top left corner, 1296 in all. The
    // limit on green keeps white paper out, whose red is high as well. More than 500 hits ask for
    // a good part of the square to be filled, without depending on the exact edges of the logo.
    auto redAtTopLeft = [](PdfReader& pdf) {
        const QImage page = pdf.render(0);
        int red = 0;
        for (int y = 24; y < 60; ++y)
            for (int x = 24; x < 60; ++x)
                if (const QColor c = page.pixelColor(x, y); c.red() > 200 && c.green() < 80) ++red;
        return red;
    };
    PdfReader with(build({{}, withLogo, {}, AppL10nDe(), u"de"_s, site()}));
    PdfReader without(build({{}, company(), {}, AppL10nDe(), u"de"_s, site()}));
    EXPECT_GT(redAtTopLeft(with), 500);
    EXPECT_EQ(redAtTopLeft(without), 0);
    // The firm's name moves right of the logo.
    EXPECT_GT(with.find(0, u"Malerbetrieb"_s).left(), without.find(0, u"Malerbetrieb"_s).left() + 40);
}

TEST(SiteReportPrinter, ManyWideCustomColumnsLeaveTheFixedColumnsTheirRoom) {
    QList<CustomColumn> wide;
    QMap<QString, QString> values;
    // The value's number stands at its very end, so finding it later shows that the text was
    // wrapped to its last word and not cut off. The keys of values have to match the column ids.
    for (int i = 0; i < 6; ++i) {
        wide.push_back({.id = u"w%1"_s.arg(i), .label = u"Spalte%1"_s.arg(i), .sortIndex = i});
        values.insert(u"w%1"_s.arg(i), u"sehr langer Eintrag ohne Ende, der viel Platz beansprucht %1"_s.arg(i));
    }
    const QList<WorkEntry> entries{entry(QDate(2026, 3, 3), {shift(u"Anna"_s, 480, 960, 30)}, u"Decke"_s, values)};
    PdfReader pdf(build({wide, company(), entries, AppL10nDe(), u"de"_s, site()}));
    ASSERT_TRUE(pdf.ok());
    const QString text = pdf.flatText(0);
    EXPECT_TRUE(text.contains(u"Dienstag"_s)) << "the weekday keeps its column";
    EXPECT_TRUE(text.contains(u"7Std.30Min."_s));
    EXPECT_TRUE(text.contains(u"Spalte5"_s));
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(text.contains(u"Platzbeansprucht%1"_s.arg(i))) << "custom value " << i << " wraps, not lost";
    const QRectF weekday = pdf.find(0, u"Dienstag"_s);
    // A name broken over several lines would give a taller box than 14, even though the flattened
    // text would still contain it.
    EXPECT_LT(weekday.height(), 14) << "the weekday is not squeezed onto several lines";
}

TEST(SiteReportPrinter, PrintNamesTheJobAndLaysOutForTheChosenPaper) {
    QTemporaryDir dir;
    const QString file = dir.filePath(u"out.pdf"_s);
    const QList<WorkEntry> entries{entry(QDate(2026, 3, 2), {shift(u"Anna"_s, 420, 900, 30)}, u"Putz"_s)};
    // The declined run must come first: it expects no file at the path, and the accepted run
    // leaves one there. The job name is expected in both runs, so it has to be set before the
    // dialog is answered.
    for (bool accept : {false, true}) {
        FilePrintDialog dialog(file, accept, QPageSize(QPageSize::Letter));
        const bool printed = testing_support::await(SiteReportPrinter{}.printSiteReport(
            {}, company(), entries, AppL10nDe(), u"de"_s, site(), nullptr, dialog));
        EXPECT_EQ(printed, accept);
        EXPECT_EQ(dialog.jobName, u"Haus Lindner.pdf"_s);
        EXPECT_EQ(QFile::exists(file), accept);
    }
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    PdfReader pdf(out.readAll());
    ASSERT_TRUE(pdf.ok());
    EXPECT_NEAR(pdf.pageSize(0).width(), 792, 1) << "Letter turned to landscape";
    // The shift counts 450 minutes, so the line goes on with 30Min.; only its start is compared
    // here.
    EXPECT_TRUE(pdf.flatText(0).contains(u"Gesamt:7Std."_s));
}

TEST(SiteReportPrinter, EmbedsTheFonts) {
    PdfReader pdf(build({columns(1), company(), longMonth().mid(0, 2), AppL10nSq(), u"sq"_s, site()}));
    const QStringList fonts = pdf.fonts();
    // Without this check an empty font list would skip the loop and let the test pass.
    ASSERT_FALSE(fonts.isEmpty());
    for (const QString& line : fonts) {
        EXPECT_TRUE(line.contains(u"Inter"_s)) << line.toStdString();
        EXPECT_TRUE(line.contains(u" yes "_s)) << "embedded: " << line.toStdString();
    }
}

}  // namespace

}  // namespace site_report_printer_test
