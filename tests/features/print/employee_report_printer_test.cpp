#include "core/utils/date_format.h"
#include "core/utils/duration_format.h"
#include "features/print/employee_report_printer.h"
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
namespace employee_report_printer_test {

namespace {

// Only the name is set, so the header has no logo unless a test adds one.
Company company() {
    Company c;
    c.name = u"Malerbetrieb Krasniqi"_s;
    return c;
}

// The worked minutes come from WorkerShift and not from the caller, so the row follows the
// application's own rule for breaks and for shifts that end after midnight.
WorkedDay day(QDate date, int start, int end, int pause, QString note = {}, QString site = u"Haus Lindner"_s) {
    WorkerShift s;
    s.startMinutes = start;
    s.endMinutes = end;
    s.breakMinutes = pause;
    return {.date = date, .siteId = u"s1"_s, .siteName = std::move(site), .startMinutes = start, .endMinutes = end,
            .breakMinutes = pause, .minutes = s.workedMinutes(), .note = std::move(note)};
}

// Two shifts on every day of March: enough rows for three pages.
QList<WorkedDay> longReport() {
    QList<WorkedDay> out;
    // Runs from the 31st down to the 1st, two rows a day, which makes 62 rows with the newest
    // first.
    for (int d = 31; d >= 1; --d) {
        out << day(QDate(2026, 3, d), 7 * 60, 15 * 60 + 30, 30, u"Wände gespachtelt und geschliffen, Raum %1"_s.arg(d));
        out << day(QDate(2026, 3, d), 16 * 60, 18 * 60, 0, u"Material geholt"_s, u"Schule Ost"_s);
    }
    return out;
}

// The total defaults to 0 and is not derived from days. A test that passes rows and wants a
// matching total has to work it out itself.
EmployeeReportPrinter::Input input(QList<WorkedDay> days, AppL10n l10n, QString code, int total = 0,
                                   Company firm = company()) {
    return {firm, std::move(days), u"Telo Quarnet"_s, std::move(l10n), std::move(code), u"März 2026"_s, total};
}

QByteArray build(const EmployeeReportPrinter::Input& in, const pdf::PageFormat& format = pdf::PageFormat::a4()) {
    return testing_support::await(EmployeeReportPrinter{}.build(in, format));
}

// The texts one language must show. The order of headings matters, because one test picks the last
// of them by its index.
struct LanguageCase {
    const char* name;
    AppL10n l10n;
    QString code;
    QString title;
    QStringList headings;
    QString emptyTotal;
    QString printed;
};

const std::vector<LanguageCase>& languages() {
    // Built on first use, so the list is ready even when the test names are made from it, whatever
    // the order in which the program sets up its globals. It is never changed, so references into
    // it stay valid.
    static const std::vector<LanguageCase> all{
        {"German", AppL10nDe(), u"de"_s, u"Stundenbericht"_s,
         {u"Datum"_s, u"Tag"_s, u"Baustelle"_s, u"Stunden"_s, u"Beschreibung der Arbeit"_s},
         u"Gesamt: 0 Std.   ·   0 Tage"_s, u"Gedruckt am "_s},
        {"Albanian", AppL10nSq(), u"sq"_s, u"Raporti i orëve"_s,
         {u"Data"_s, u"Dita"_s, u"Punishte"_s, u"Orët"_s, u"Përshkrimi i punës"_s},
         u"Totali: 0 orë   ·   0 Ditë"_s, u"Printuar më "_s},
    };
    return all;
}

// The parameter is an index into languages() rather than the case itself, which keeps it cheap to
// copy and easy to turn into a name.
class HourReportLanguages : public ::testing::TestWithParam<size_t> {};

TEST_P(HourReportLanguages, AnEmptyListPrintsHeaderHeadingAndZeroTotal) {
    const LanguageCase& lang = languages()[GetParam()];
    PdfReader pdf(build(input({}, lang.l10n, lang.code)));
    ASSERT_TRUE(pdf.ok());
    EXPECT_EQ(pdf.pageCount(), 1);
    EXPECT_EQ(pdf.title(), u"Telo Quarnet"_s);
    EXPECT_NEAR(pdf.pageSize(0).width(), 595.3, 1) << "portrait A4";
    EXPECT_NEAR(pdf.pageSize(0).height(), 841.9, 1);
    // Spaces are gone from this text, which is why each expected text goes through flat before it
    // is searched for.
    const QString text = pdf.flatText(0);
    for (const QString& s : QStringList{u"Malerbetrieb Krasniqi"_s, lang.title, u"Telo Quarnet"_s, u"März 2026"_s,
                                        lang.emptyTotal, lang.printed + formatShortDateFor(lang.code, QDate::currentDate()),
                                        u"1 / 1"_s})
        EXPECT_TRUE(text.contains(PdfReader::flat(s))) << s.toStdString() << " missing in " << text.toStdString();
    for (const QString& heading : lang.headings)
        EXPECT_TRUE(text.contains(PdfReader::flat(heading))) << heading.toStdString();
}

TEST_P(HourReportLanguages, ManyRowsContinueWithHeaderHeadingAndFooterOnEveryPage) {
    const LanguageCase& lang = languages()[GetParam()];
    const QList<WorkedDay> days = longReport();
    PdfReader pdf(build(input(days, lang.l10n, lang.code, 12345)));
    ASSERT_TRUE(pdf.ok());
    const int pages = pdf.pageCount();
    // An exact count, since the checks below need a first, a middle and a last page.
    ASSERT_EQ(pages, 3);
    for (int p = 0; p < pages; ++p) {
        const QString text = pdf.flatText(p);
        EXPECT_TRUE(text.contains(u"%1/%2"_s.arg(p + 1).arg(pages))) << "page " << p + 1;
        // The heading of the last column stands for the whole heading row, which is repeated on
        // every page here.
        EXPECT_TRUE(text.contains(PdfReader::flat(lang.headings[4]))) << "heading repeated on page " << p + 1;
        EXPECT_TRUE(text.contains(PdfReader::flat(lang.title))) << "header on page " << p + 1;
        EXPECT_TRUE(text.contains(u"TeloQuarnet"_s)) << "header on page " << p + 1;
        EXPECT_TRUE(text.contains(PdfReader::flat(lang.printed))) << "footer on page " << p + 1;
    }
    // The total is the caller's; the day count is the number of rows.
    const QString totalLine = PdfReader::flat(lang.l10n.pick(u"Gesamt"_s, u"Total"_s, u"Totali"_s) + u": "_s +
                                              formatHoursMinutes(12345, lang.l10n) + u"   ·   62 "_s +
                                              lang.l10n.pick(u"Tage"_s, u"Days"_s, u"Ditë"_s));
    // 12345 minutes are 205 hours and 45 minutes. The rows add up to 600 minutes a day, or 18,600
    // for the month, so this line can only match if the given total is printed unchanged. It is
    // looked for on the last page, after the rows.
    EXPECT_TRUE(pdf.flatText(pages - 1).contains(totalLine)) << totalLine.toStdString();
    // Every row printed once, none lost or doubled at the page breaks.
    const QString all = PdfReader::flat(pdf.allText());
    // The second shift of each day carries this note, so a row lost or printed twice at a page
    // break changes the count of 31.
    EXPECT_EQ(all.count(u"Materialgeholt"_s), 31);
    EXPECT_EQ(all.count(u"Raum1"_s), 11) << "Raum 1 and Raum 10 to 19";
    EXPECT_TRUE(all.contains(PdfReader::flat(weekdayNameFor(lang.code, QDate(2026, 3, 31)))));
    EXPECT_TRUE(all.contains(PdfReader::flat(formatShortDateFor(lang.code, QDate(2026, 3, 31)))));
}

// The indexes must stay below the size of languages(); a new language needs its own index here to
// be run. The names become part of the test names, where only letters, digits and underscores are
// allowed.
INSTANTIATE_TEST_SUITE_P(Languages, HourReportLanguages, ::testing::Values(size_t(0), size_t(1)),
                         [](const auto& info) { return std::string(languages()[info.param].name); });

TEST(EmployeeReportPrinter, ARowShowsDateWeekdaySiteTimesAndNote) {
    // The second shift ends at an earlier time than it starts: 22:00 to 06:00 is 8 hours, less 30
    // minutes of break. The rows come to 15 hours 30 minutes, yet the 960 passed below must print
    // as 16 hours. Both rows have the same date and still count as 2 days.
    const QList<WorkedDay> days{day(QDate(2026, 3, 5), 7 * 60, 15 * 60 + 30, 30, u"Fassade grundiert"_s),
                                day(QDate(2026, 3, 5), 22 * 60, 6 * 60, 30)};
    PdfReader german(build(input(days, AppL10nDe(), u"de"_s, 960)));
    const QString de = PdfReader::flatTimes(german.text(0));
    for (const QString& s : {u"5.3.2026"_s, u"Donnerstag"_s, u"Haus Lindner"_s,
                             u"07:00–15:30 · Pause 30 Min. · 8 Std."_s, u"Fassade grundiert"_s,
                             u"22:00–06:00 · Pause 30 Min. · 7 Std. 30 Min."_s, u"Gesamt: 16 Std.   ·   2 Tage"_s})
        EXPECT_TRUE(de.contains(PdfReader::flatTimes(s))) << s.toStdString() << " missing in " << de.toStdString();

    // English is not among the language cases above, so its title, units and total are checked
    // here.
    PdfReader english(build(input(days, AppL10nEn(), u"en"_s, 960)));
    const QString en = PdfReader::flatTimes(english.text(0));
    for (const QString& s : {u"Hours report"_s, u"Thursday"_s, u"07:00–15:30 · Break 30min · 8h"_s,
                             u"Total: 16h   ·   2 Days"_s})
        EXPECT_TRUE(en.contains(PdfReader::flatTimes(s))) << s.toStdString() << " missing in " << en.toStdString();
}

TEST(EmployeeReportPrinter, AFirmWithoutLogoStartsTheHeaderWithItsName) {
    QImage logo(40, 40, QImage::Format_RGB32);
    logo.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "PNG");
    Company withLogo = company();
    withLogo.logo = png;
    PdfReader with(build(input({}, AppL10nDe(), u"de"_s, 0, withLogo)));
    PdfReader without(build(input({}, AppL10nDe(), u"de"_s)));
    // Without a logo the name begins at the margin of 28, so no empty space is kept for a picture.
    EXPECT_NEAR(without.find(0, u"Malerbetrieb"_s).left(), 28, 2) << "at the margin";
    // With a logo the name has to move right by more than 40, past the picture.
    EXPECT_GT(with.find(0, u"Malerbetrieb"_s).left(), 28 + 40);
}

TEST(EmployeeReportPrinter, PrintsThroughTheDialogUnderTheFullName) {
    QTemporaryDir dir;
    for (const bool accept : {true, false}) {
        // Each run gets its own file, report-1.pdf and report-0.pdf, so the accepted run cannot
        // leave a file behind that the refused one would find.
        const QString file = dir.filePath(u"report-%1.pdf"_s.arg(accept));
        FilePrintDialog dialog(file, accept);
        const bool printed = testing_support::await(EmployeeReportPrinter{}.printReport(
            company(), {day(QDate(2026, 3, 5), 480, 960, 30)}, u"Telo Quarnet"_s, AppL10nSq(), u"sq"_s,
            u"mars 2026"_s, 450, nullptr, dialog));
        EXPECT_EQ(printed, accept);
        EXPECT_EQ(dialog.jobName, u"Telo Quarnet.pdf"_s);
        // Refusing the dialog must leave no file; the rest of the loop reads the file and so
        // applies to the accepted run only.
        ASSERT_EQ(QFile::exists(file), accept);
        if (!accept) continue;
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        PdfReader pdf(f.readAll());
        ASSERT_TRUE(pdf.ok());
        EXPECT_TRUE(pdf.flatText(0).contains(u"Raportiiorëve"_s));
        // From 480 to 960 with a break of 30 gives 450 minutes, the same as the total passed in,
        // which prints as 7 hours 30 minutes. The spaces are missing because the page text has
        // none.
        EXPECT_TRUE(pdf.flatText(0).contains(u"Totali:7orë30min·1Ditë"_s));
    }
}

}  // namespace

}  // namespace employee_report_printer_test
