/*
 * Builds one employee's hour report and hands it to the PDF writer or to the print dialog. Both
 * ways go through layout(), which takes its fonts from the shared theme and its header, footer and
 * table style from the report page template. Nothing is kept between calls: what a report shows
 * comes from the Input, the theme and today's date in the footer.
 */
#include "features/print/employee_report_printer.h"

#include "core/utils/date_format.h"
#include "core/utils/duration_format.h"
#include "features/print/pdf_theme.h"
#include "features/print/report_page.h"
#include "pdf/render.h"

using namespace Qt::StringLiterals;

namespace {

// Blank border on all four sides of the page, in the units of the page size.
constexpr double margin = 28;

// "07:00–15:30 · Pause 30 Min. · 8 Std."
QString timesText(const WorkedDay& day, const AppL10n& l10n) {
    return asClockTime(day.startMinutes) + u'–' + asClockTime(day.endMinutes) + u" · "_s +
           l10n.pick(u"Pause"_s, u"Break"_s, u"Pushimi"_s) + u' ' + QString::number(day.breakMinutes) +
           l10n.pick(u" Min."_s, u"min"_s, u" min"_s) + u" · "_s + formatHoursMinutes(day.minutes, l10n);
}

// Widths, headings and the cells of each row are three parallel lists of five; a new column has to
// go into all three at the same position. The fixed columns take 122, and the rest is shared
// 2:3:2, so 420 left over gives 120, 180 and 120.
pdf::Block table(const EmployeeReportPrinter::Input& in) {
    const AppL10n& l10n = in.l10n;
    pdf::Table t = report_page::table(
        {pdf::Width::fixed(60), pdf::Width::fixed(62), pdf::Width::flex(2), pdf::Width::flex(3), pdf::Width::flex(2)},
        {l10n.pick(u"Datum"_s, u"Date"_s, u"Data"_s), l10n.pick(u"Tag"_s, u"Day"_s, u"Dita"_s),
         l10n.pick(u"Baustelle"_s, u"Site"_s, u"Punishte"_s), l10n.pick(u"Stunden"_s, u"Hours"_s, u"Orët"_s),
         l10n.pick(u"Beschreibung der Arbeit"_s, u"Description of the work"_s, u"Përshkrimi i punës"_s)});
    const pdf::TextStyle cell{.size = 9};
    t.rows.reserve(in.days.size());
    for (const WorkedDay& day : in.days)
        t.rows.push_back({pdf::text(formatShortDateFor(in.languageCode, day.date), cell),
                          pdf::text(weekdayNameFor(in.languageCode, day.date), cell), pdf::text(day.siteName, cell),
                          pdf::text(timesText(day, l10n), cell), pdf::text(day.note, cell)});
    return pdf::table(std::move(t));
}

}  // namespace

// The theme is fetched first, so a font failure ends the call before any block is built. The
// header is built once here and handed to the template, which repeats it on the pages.
pdf::Document EmployeeReportPrinter::layout(const Input& in, const pdf::PageFormat& format) const {
    pdf::Document d;
    d.theme = pdfTheme();
    d.title = in.fullName;
    d.pageSize = format.size;
    d.margins = {margin, margin, margin, margin};
    const pdf::Block top = report_page::header(in.company, report_page::logoOf(in.company),
                                               in.l10n.pick(u"Stundenbericht"_s, u"Hours report"_s, u"Raporti i orëve"_s),
                                               in.fullName, in.periodLabel);
    report_page::applyTemplate(d, top, in.l10n, in.languageCode);
    // The minutes come from the input and are not summed from the rows, so the caller has to pass
    // a total that fits the days it passes.
    const QString total = in.l10n.pick(u"Gesamt"_s, u"Total"_s, u"Totali"_s) + u": "_s +
                          formatHoursMinutes(in.totalMinutes, in.l10n) + u"   ·   "_s +
                          QString::number(in.days.size()) + u' ' + in.l10n.pick(u"Tage"_s, u"Days"_s, u"Ditë"_s);
    d.body = {table(in), pdf::spacer(12), pdf::text(total, {.size = 11, .bold = true}, pdf::Align::right)};
    return d;
}

QCoro::Task<QByteArray> EmployeeReportPrinter::build(const Input& input, const pdf::PageFormat& format) const {
    // Laid out before the first suspension, while the arguments are alive.
    auto written = pdf::writePdfInBackground(layout(input, format));
    co_return co_await std::move(written);
}

// The paper is known only after the user has chosen it, so the dialog gets a function that lays
// the report out for a given format. That function owns copies of the input and the printer and
// does not depend on the caller's references. The dialog itself is not copied and must live until
// the task has finished.
QCoro::Task<bool> EmployeeReportPrinter::printReport(const Company& company, const QList<WorkedDay>& days,
                                                     const QString& fullName, const AppL10n& l10n,
                                                     const QString& languageCode, const QString& periodLabel,
                                                     int totalMinutes, QWidget* parent,
                                                     pdf::PrintDialog& dialog) const {
    Input input{company, days, fullName, l10n, languageCode, periodLabel, totalMinutes};
    const EmployeeReportPrinter printer = *this;
    auto printed = pdf::printDocument(dialog, parent, documentName(fullName),
                                      [printer, input = std::move(input)](const pdf::PageFormat& format) {
                                          return printer.layout(input, format);
                                      });
    co_return co_await std::move(printed);
}

// The name is used as it is: "Anna Muster" gives "Anna Muster.pdf", and an empty name gives
// ".pdf".
QString EmployeeReportPrinter::documentName(const QString& fullName) { return fullName + u".pdf"_s; }
