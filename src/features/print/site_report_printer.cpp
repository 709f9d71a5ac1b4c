/*
 * Builds the work log of one site as a landscape document and hands it to the PDF writer or to the
 * print dialog. layout() does the work for both: it adds up the entries, sets the shared header
 * and footer and places the table above the total line. Each entry becomes one row, with its
 * shifts as paragraphs in a single cell and the custom columns at the end. The printer holds no
 * data, so one instance can serve all callers.
 */
#include "features/print/site_report_printer.h"

#include "core/utils/date_format.h"
#include "core/utils/duration_format.h"
#include "features/print/pdf_theme.h"
#include "features/print/report_page.h"
#include "pdf/render.h"

#include <QDate>
#include <QImage>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// Blank border on all four sides of the page.
constexpr double margin = 24;
// Wide enough for the longest date heading ("Datum", 9 bold) on one line
// inside the cell padding; the day numbers need far less.
constexpr double dateWidth = 42;

// Two lines, the name and then the times, such as "07:00–15:30 · Pause 30 Min. · 8 Std.", with the
// note as a third part if there is one. The worked time comes from the shift itself and is not
// worked out here.
QString shiftParagraph(const WorkerShift& shift, const AppL10n& l10n) {
    QString text = shift.workerName + u'\n' + asClockTime(shift.startMinutes) + u'–' +
                   asClockTime(shift.endMinutes) + u" · "_s + l10n.pick(u"Pause"_s, u"Break"_s, u"Pushimi"_s) +
                   u' ' + QString::number(shift.breakMinutes) + l10n.pick(u" Min."_s, u"min"_s, u" min"_s) +
                   u" · "_s + formatHoursMinutes(shift.workedMinutes(), l10n);
    // Trimming only decides whether there is a note, so one made of spaces adds no blank line. The
    // note is printed untrimmed.
    if (!shift.note.trimmed().isEmpty()) text += u'\n' + shift.note;
    return text;
}

// Widths, headings and cells are parallel lists: five standing columns, then one for each custom
// column in the order of the input. The date column of 42 leaves 32 for its text after 5 of
// padding on either side. The flexible columns share what the fixed and custom ones leave over, in
// the ratio 3:2.
pdf::Block table(const SiteReportPrinter::Input& in) {
    const AppL10n& l10n = in.l10n;
    std::vector<pdf::Width> widths{pdf::Width::fixed(dateWidth), pdf::Width::fixed(62), pdf::Width::flex(3),
                                   pdf::Width::fixed(52), pdf::Width::flex(2)};
    QStringList headings{l10n.pick(u"Datum"_s, u"Date"_s, u"Data"_s), l10n.pick(u"Tag"_s, u"Day"_s, u"Dita"_s),
                         l10n.pick(u"Personen & Arbeitszeiten"_s, u"People & working hours"_s, u"Personat & oraret"_s),
                         l10n.pick(u"Gesamt"_s, u"Total"_s, u"Totali"_s),
                         l10n.pick(u"Beschreibung der Arbeit"_s, u"Description of the work"_s, u"Përshkrimi i punës"_s)};
    // Width and heading are added together so that both lists keep the same length. Custom columns
    // are as wide as their content needs.
    for (const CustomColumn& column : in.columns) {
        widths.push_back(pdf::Width::content());
        headings << column.label;
    }
    pdf::Table t = report_page::table(std::move(widths), headings);

    const pdf::TextStyle cell{.size = 9};
    t.rows.reserve(in.entries.size());
    for (const WorkEntry& entry : in.entries) {
        QStringList paragraphs;
        for (const WorkerShift& shift : entry.shifts) paragraphs << shiftParagraph(shift, l10n);
        // The date cell holds just the day of the month, as month and year stand in the page
        // header. An invalid date has the day 0, so its cell is left empty instead.
        std::vector<pdf::Block> row{
            pdf::text(entry.date.isValid() ? QString::number(entry.date.day()) : QString(), cell),
            pdf::text(weekdayNameFor(in.languageCode, entry.date), cell),
            pdf::text(paragraphs.join(u"\n\n"_s), cell),
            pdf::text(formatHoursMinutes(entry.totalMinutes(), l10n), cell),
            pdf::text(entry.description, cell),
        };
        // Values are looked up by the column's id, not by position, so the cells follow the order
        // of the headings whatever order the entry keeps them in.
        for (const CustomColumn& column : in.columns) row.push_back(pdf::text(entry.customValues.value(column.id), cell));
        t.rows.push_back(std::move(row));
    }
    return pdf::table(std::move(t));
}

}  // namespace

// The paper is turned to landscape here, so callers can pass the format as the user chose it.
pdf::Document SiteReportPrinter::layout(const Input& in, const pdf::PageFormat& format) const {
    pdf::Document d;
    d.theme = pdfTheme();
    d.title = in.site.name;
    d.pageSize = format.landscape().size;
    d.margins = {margin, margin, margin, margin};

    // Adds the same per-entry minutes that the table prints, so the total line agrees with the
    // rows: entries of 480 and 450 minutes give 930.
    int total = 0;
    for (const WorkEntry& entry : in.entries) total += entry.totalMinutes();

    // Month and year come from the site, not from the entries, so the heading is right even when
    // the list is empty. The entries are not filtered by that month; the caller passes those that
    // belong to it.
    const pdf::Block top =
        report_page::header(in.company, report_page::logoOf(in.company),
                            in.l10n.pick(u"Sarnovik"_s, u"Work log"_s, u"Ditar pune"_s), in.site.name,
                            monthYearLabelFor(in.languageCode, in.site.year, in.site.month));
    report_page::applyTemplate(d, top, in.l10n, in.languageCode);
    d.body = {table(in), pdf::spacer(10),
              pdf::text(in.l10n.pick(u"Gesamt"_s, u"Total"_s, u"Totali"_s) + u": "_s +
                            formatHoursMinutes(total, in.l10n),
                        {.size = 11, .bold = true}, pdf::Align::right)};
    return d;
}

QCoro::Task<QByteArray> SiteReportPrinter::build(const QList<CustomColumn>& columns, const Company& company,
                                                 const QList<WorkEntry>& entries, const pdf::PageFormat& format,
                                                 const AppL10n& l10n, const QString& languageCode,
                                                 const Site& site) const {
    // Laid out before the first suspension, so the arguments are still alive.
    // The task is made outside the co_await: GCC 12 may destroy temporaries
    // of a co_await expression twice.
    auto written = pdf::writePdfInBackground(layout({columns, company, entries, l10n, languageCode, site}, format));
    co_return co_await std::move(written);
}

// The layout function runs once the paper is known, so it owns copies of the data and of the
// printer. The dialog is used by reference and must live until the task has finished.
QCoro::Task<bool> SiteReportPrinter::printSiteReport(const QList<CustomColumn>& columns, const Company& company,
                                                     const QList<WorkEntry>& entries, const AppL10n& l10n,
                                                     const QString& languageCode, const Site& site, QWidget* parent,
                                                     pdf::PrintDialog& dialog) const {
    Input input{columns, company, entries, l10n, languageCode, site};
    const SiteReportPrinter printer = *this;
    auto printed = pdf::printDocument(dialog, parent, documentName(site),
                                      [printer, input = std::move(input)](const pdf::PageFormat& format) {
                                          return printer.layout(input, format);
                                      });
    co_return co_await std::move(printed);
}

// The dialog is a local of this coroutine, so the inner task has to be awaited here. Returning
// that task directly would destroy the dialog while printing still uses it.
QCoro::Task<bool> SiteReportPrinter::printSiteReport(const QList<CustomColumn>& columns, const Company& company,
                                                     const QList<WorkEntry>& entries, const AppL10n& l10n,
                                                     const QString& languageCode, const Site& site,
                                                     QWidget* parent) const {
    pdf::SystemPrintDialog dialog;
    auto printed = printSiteReport(columns, company, entries, l10n, languageCode, site, parent, dialog);
    co_return co_await std::move(printed);
}

// The site's name is used unchanged: "Nord" gives "Nord.pdf". The preview and the print dialog
// both take their name from here.
QString SiteReportPrinter::documentName(const Site& site) { return site.name + u".pdf"_s; }

// The preview page reads its printer from here each time it makes a layout function.
const state::Provider<SiteReportPrinter> siteReportPrinterProvider =
    state::provider<SiteReportPrinter>(
        "siteReportPrinterProvider", [](state::Ref&) { return SiteReportPrinter{}; }, state::keepAlive);
