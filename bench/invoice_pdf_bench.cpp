// An invoice of 100 positions (A4 pages, logo, discount, two VAT rates)
// as PDF bytes in memory through DocumentPdf, against headless Chromium
// printing the same invoice laid out as an HTML page (--print-to-pdf).
// Prints both times and the ratio; the goal is at most half of Chromium's.
// The in-process figure leaves out our program's start while Chromium's
// includes its own; the process-against-process line starts this program to
// write the same invoice's PDF to a file, timed and measured as Chromium is.
//
//   scripts/bench invoice_pdf_bench [--benchmark_min_time=...]
//
// With VELTRANO_BENCH_PDF_DIR set, both PDFs are left there to compare by eye.

#include "core/l10n/app_l10n.h"
#include "core/utils/money_format.h"
#include "core/utils/number_format.h"
#include "features/print/document_builders.h"
#include "features/print/document_pdf.h"
#include "features/print/pdf_theme.h"
#include "pdf/render.h"
#include "support/child_process.h"
#include "support/median_reporter.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdio>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Both the loop that fills the invoice and the printed summary read this count, so the figure
// shown stays the number of lines measured.
constexpr int positions = 100;

// Paints the logo in memory and returns it encoded as PNG, so the benchmark needs no image file
// beside it. The background stays transparent, which gives both PDF writers an image with an alpha
// channel to handle.
QByteArray logoPng() {
    QImage image(480, 160, QImage::Format_ARGB32);
    // A QImage made from a size and a format starts with uninitialised pixels; without this fill
    // the area around the two shapes would be random.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0xFF1E40AF));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(8, 8, 144, 144), 24, 24);
    p.setBrush(QColor(0xFFF59E0B));
    p.drawEllipse(QRectF(180, 40, 80, 80));
    // Painting has to end before the image is saved, while the painter still exists in this scope.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The sender for both sides of the comparison. html() dereferences the logo without testing it, so
// this company has to carry one.
Company firm() {
    Company c;
    c.name = u"Malerbetrieb Krasniqi"_s;
    c.street = u"Hauptstraße 5"_s;
    c.postalCode = u"1010"_s;
    c.city = u"Wien"_s;
    c.country = u"Österreich"_s;
    c.phone = u"+43 1 234"_s;
    c.email = u"office@krasniqi.test"_s;
    c.website = u"krasniqi.test"_s;
    c.vatId = u"ATU12345678"_s;
    c.taxNumber = u"12 345/6789"_s;
    c.iban = u"AT61 1904 3002 3457 3201"_s;
    c.bic = u"BKAUATWW"_s;
    c.bankName = u"Bank Austria"_s;
    c.invoiceFooter = u"Geschäftsführer: Arben Krasniqi"_s;
    c.logo = logoPng();
    return c;
}

// The recipient, whose firm name matches the invoice's customer name. html() prints the firm,
// contact person, street and town from here, and documentPdf() hands the same record to the
// document.
Customer customer() {
    return Customer{.id = u"c1"_s,
                    .customerNumber = u"K-0042"_s,
                    .contactPerson = u"Frau Lindner"_s,
                    .firstName = u"Eva"_s,
                    .lastName = u"Lindner"_s,
                    .firmName = u"Hausverwaltung Venmoor GmbH"_s,
                    .street = u"Ringstraße 1"_s,
                    .postalCode = u"8010"_s,
                    .city = u"Graz"_s};
}

// Builds the same invoice on each call, with no random or current values, so separate processes
// measure the same content.
Invoice invoice() {
    Invoice inv{.id = u"i1"_s,
                .number = u"RE-2026-004"_s,
                .customerName = u"Hausverwaltung Venmoor GmbH"_s,
                .date = QDate(2026, 3, 5),
                .headerText = u"Für die Arbeiten im März danken wir Ihnen."_s,
                .footerText = u"Vielen Dank für Ihren Auftrag."_s,
                .reference = u"PO-7"_s,
                .discountPercent = 5};
    // Quantities repeat every 7 lines, prices every 5, and the VAT rate alternates. For i = 8 the
    // quantity is (1 + 1) * 4.5 = 9, the unit price 18.5 + 3 = 21.5 and the rate 20, before the 5
    // % document discount.
    for (int i = 0; i < positions; ++i)
        inv.positions.append(InvoicePosition{.id = QString::number(i),
                                             .description = u"Wände gestrichen, Raum %1"_s.arg(i + 1),
                                             .quantity = double(i % 7 + 1) * 4.5,
                                             .unit = u"m²"_s,
                                             .unitPrice = 18.5 + i % 5,
                                             .vatRate = i % 2 ? 10.0 : 20.0});
    return inv;
}

// Builds the document on the first call and returns that same object afterwards. Callers that
// fetch it before their timing loop therefore keep the drawing of the logo and the building of the
// invoice out of the measured time.
const DocumentPdf& documentPdf() {
    static const DocumentPdf built = [] {
        // Static because the two formatting lambdas below use it long after this initialising
        // lambda has returned. They name it without capturing it, which the language allows for a
        // static; an ordinary local would not compile there, and captured by reference it would
        // dangle.
        static const AppL10nDe de;
        const Customer c = customer();
        return DocumentPdf{.document = invoiceDocument(de, invoice(), c),
                           .company = firm(),
                           .customer = c,
                           .columns = documentColumns(de),
                           .fileName = u"rechnung-RE-2026-004.pdf"_s,
                           .formatMoney = [](double v) { return formatPrice(de, v); },
                           .formatNumber = [](double v) { return formatDecimal(de, v); }};
    }();
    return built;
}

// The same invoice as one HTML page: letterhead with the logo, sender line,
// recipient beside the facts, title and intro, the positions with a
// repeated heading, the totals, the notes and the firm's footer.
QString html() {
    // Texts, amounts and column headings are taken from the object that DocumentPdf lays out, and
    // go through its own formatters, so both PDFs show the same values.
    const DocumentPdf& invoicePage = documentPdf();
    const BusinessDocument& d = invoicePage.document;
    // Every text from the invoice passes through this before it enters the markup; an unescaped &
    // or < would be read as HTML.
    const auto esc = [](const QString& s) { return s.toHtmlEscaped(); };
    // Two rules make the page comparable over several sheets: the header group repeats the table
    // heading on each printed page, and the fixed position does the same for the footer. Rows are
    // kept from splitting across a page break.
    QString s = uR"(<!doctype html><html><head><meta charset="utf-8"><title>Rechnung</title><style>
@page { size: A4; margin: 46pt 52pt 44pt 52pt; }
body { font-family: sans-serif; font-size: 9pt; margin: 0; color: #1f2937; }
.head { display: flex; justify-content: space-between; align-items: flex-start; margin-bottom: 24pt; }
.head img { max-height: 56pt; max-width: 180pt; }
.firm { text-align: right; font-size: 8pt; color: #6b7280; }
.sender { font-size: 7pt; color: #6b7280; border-bottom: 0.5pt solid #d1d5db; margin-bottom: 6pt; }
.top { display: flex; justify-content: space-between; margin-bottom: 24pt; }
.facts td { padding: 1pt 0 1pt 12pt; } .facts td:first-child { color: #6b7280; }
h1 { font-size: 18pt; color: #1e40af; margin: 0 0 8pt 0; }
table.pos { border-collapse: collapse; width: 100%; margin-top: 12pt; }
thead { display: table-header-group; }
.pos th { background: #1e40af; color: white; text-align: left; padding: 5pt; font-size: 8pt; }
.pos td { border-bottom: 0.5pt solid #e5e7eb; padding: 5pt; vertical-align: top; }
.num { text-align: right; white-space: nowrap; }
tr { break-inside: avoid; }
.totals { margin-left: auto; margin-top: 12pt; width: 220pt; } .totals td { padding: 2pt 0; }
.grand td { font-weight: bold; font-size: 11pt; border-top: 1pt solid #1f2937; }
.notes { margin-top: 18pt; }
.foot { position: fixed; bottom: 0; left: 0; right: 0; display: flex; justify-content: space-between; font-size: 7pt; color: #6b7280; border-top: 0.5pt solid #d1d5db; padding-top: 4pt; }
</style></head><body>
)"_s;
    // The logo is embedded as a data URI, so Chromium has a single file to load and no second
    // request.
    s += u"<div class=\"head\"><img src=\"data:image/png;base64,"_s + QString::fromLatin1(invoicePage.company.logo->toBase64()) +
         u"\"><div class=\"firm\">"_s + esc(invoicePage.company.name) + u"<br>"_s + esc(invoicePage.company.street) + u"<br>"_s +
         esc(invoicePage.company.postalCode + u" "_s + invoicePage.company.city) + u"</div></div>\n"_s;
    s += u"<div class=\"top\"><div><div class=\"sender\">"_s + esc(senderLine(invoicePage.company)) + u"</div>"_s;
    for (const QString& line : {invoicePage.customer->firmName, invoicePage.customer->contactPerson, invoicePage.customer->street,
                                invoicePage.customer->postalCode + u" "_s + invoicePage.customer->city})
        s += esc(line) + u"<br>"_s;
    s += u"</div><table class=\"facts\">"_s;
    // The two-argument form of arg fills both places in one pass. Chained calls would search the
    // already inserted label again, and a text containing %2 would be replaced by mistake.
    for (const auto& fact : d.facts) s += u"<tr><td>%1</td><td>%2</td></tr>"_s.arg(esc(fact.label), esc(fact.value));
    s += u"</table></div>\n<h1>"_s + esc(d.title) + u"</h1><p>"_s + esc(d.intro) + u"</p>\n"_s;
    // The fourth heading, above the units, is left empty on purpose; the cell must still be there
    // or the price headings would shift one column to the left.
    s += u"<table class=\"pos\"><thead><tr><th>%1</th><th>%2</th><th class=\"num\">%3</th><th>%4</th>"
         u"<th class=\"num\">%5</th><th class=\"num\">%6</th></tr></thead><tbody>\n"_s.arg(
             esc(invoicePage.columns.number), esc(invoicePage.columns.description), esc(invoicePage.columns.quantity), QString(),
             esc(invoicePage.columns.unitPrice), esc(invoicePage.columns.amount));
    int n = 0;
    // The description is escaped first and its line breaks are turned into <br> afterwards. In the
    // other order the inserted tags would be escaped too and appear as text.
    for (const auto& line : d.lines)
        s += u"<tr><td>%1</td><td>%2</td><td class=\"num\">%3</td><td>%4</td><td class=\"num\">%5</td>"
             u"<td class=\"num\">%6</td></tr>\n"_s.arg(QString::number(++n), esc(line.description).replace(u"\n"_s, u"<br>"_s),
                                                    invoicePage.formatNumber(line.quantity), esc(line.unit),
                                                    invoicePage.formatMoney(line.unitPrice), invoicePage.formatMoney(line.amount));
    s += u"</tbody></table><table class=\"totals\">"_s;
    // An emphasised total gets the class that the style sheet sets in bold with a rule above it;
    // the other rows get no attribute at all.
    for (const auto& t : d.totals)
        s += u"<tr%1><td>%2</td><td class=\"num\">%3</td></tr>"_s.arg(t.emphasis ? u" class=\"grand\""_s : QString(),
                                                                      esc(t.label), invoicePage.formatMoney(t.amount));
    s += u"</table><div class=\"notes\">"_s;
    for (const QString& note : d.notes) s += u"<p>"_s + esc(note) + u"</p>"_s;
    s += u"</div><div class=\"foot\">"_s;
    // Each footer column becomes one block of the flex row. Its lines are escaped one by one
    // before joining, so that the <br> between them stays markup.
    for (const QStringList& column : footerColumns(invoicePage.company)) {
        QStringList escaped;
        for (const QString& line : column) escaped << esc(line);
        s += u"<div>"_s + escaped.join(u"<br>"_s) + u"</div>"_s;
    }
    s += u"</div></body></html>\n"_s;
    return s;
}

// Times layout and writing together, afresh in each pass; nothing laid out is carried over to the
// next one. Theme and document are prepared ahead of the loop.
void DocumentPdfBytes(benchmark::State& state) {
    pdfTheme();  // fonts are loaded once per process, not per document
    const DocumentPdf& invoicePage = documentPdf();
    qint64 size = 0;
    for (auto _ : state) {
        const pdf::Document laidOut = invoicePage.layout(pdf::PageFormat::a4());
        const QByteArray bytes = pdf::writePdf(laidOut);
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["bytes"] = double(size);
    // An unset variable gives an empty string. The test for that has to come before open, because
    // the path would otherwise be /invoice-engine.pdf in the root directory. The file comes from
    // one more layout after the loop, outside the measured time.
    const QString keep = qEnvironmentVariable("VELTRANO_BENCH_PDF_DIR");
    QFile out(keep + u"/invoice-engine.pdf"_s);
    if (!keep.isEmpty() && out.open(QIODevice::WriteOnly)) out.write(pdf::writePdf(invoicePage.layout(pdf::PageFormat::a4())));
}

// Shared by the benchmark and the process comparison, so both run Chromium in the same way. The
// profile lies in the caller's temporary directory, apart from the user's own, and is reused by
// later runs with that directory. Chromium's own date and title lines are switched off, since the
// other PDF has no counterpart.
QStringList chromiumArgs(const QTemporaryDir& dir, const QString& page, const QString& out) {
    return {u"--headless"_s, u"--no-sandbox"_s, u"--disable-gpu"_s, u"--no-pdf-header-footer"_s,
            u"--user-data-dir="_s + dir.filePath(u"profile"_s), u"--print-to-pdf="_s + out,
            QUrl::fromLocalFile(page).toString()};
}

// Each pass starts a fresh Chromium and waits for its end, so the time includes the process start.
// The HTML is written once before the loop and is not timed.
void ChromiumPdf(benchmark::State& state) {
    const QString chromium = QStandardPaths::findExecutable(u"chromium"_s);
    if (chromium.isEmpty()) {
        state.SkipWithError("chromium is not installed (scripts/install-deps)");
        return;
    }
    QTemporaryDir dir;
    QFile page(dir.filePath(u"invoice.html"_s));
    if (!page.open(QIODevice::WriteOnly)) {
        state.SkipWithError("cannot write the HTML page");
        return;
    }
    page.write(html().toUtf8());
    // Closing flushes QFile's buffer; Chromium reads the file from another process and could
    // otherwise find it incomplete.
    page.close();
    const QString out = dir.filePath(u"invoice.pdf"_s);
    qint64 size = 0;
    for (auto _ : state) {
        // Last pass's PDF has to go, or the existence test below would pass for a run that printed
        // nothing.
        QFile::remove(out);
        QProcess p;
        p.setStandardErrorFile(QProcess::nullDevice());
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(chromium, chromiumArgs(dir, page.fileName(), out));
        // The wait also returns false when the process could not start. Leaving here after the
        // two-minute limit destroys the QProcess, which kills a Chromium still running.
        if (!p.waitForFinished(120000) || !QFile::exists(out)) {
            state.SkipWithError("chromium did not print the page");
            return;
        }
        size = QFileInfo(out).size();
    }
    state.counters["bytes"] = double(size);
    const QString keep = qEnvironmentVariable("VELTRANO_BENCH_PDF_DIR");
    // The copy has to be made before this function returns, because the temporary directory is
    // deleted together with the PDF in it.
    if (!keep.isEmpty()) QFile::copy(out, keep + u"/invoice-chromium.pdf"_s);
}

BENCHMARK(DocumentPdfBytes)->Unit(benchmark::kMillisecond)->UseRealTime();
// Real time matters here: the work happens in another process, whose CPU time would not be counted
// for this thread. The fixed count of three overrides the library's search for a number of
// iterations.
BENCHMARK(ChromiumPdf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The child of the process comparison: the invoice's PDF, written to `out`.
int printOnce(const char* out) {
    pdfTheme();
    const QByteArray bytes = pdf::writePdf(documentPdf().layout(pdf::PageFormat::a4()));
    QFile file(QString::fromLocal8Bit(out));
    // The exit status is 0 only if the file opened and every byte was accepted; a short write
    // counts as failure.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() ? 0 : 1;
}

// Process against process: this program writing the invoice once, and Chromium printing the
// page once, each started and timed the same way; medians of three.
void compareProcesses(const char* self) {
    // Without Chromium there is nothing to compare, so this returns without output.
    const QString chromium = QStandardPaths::findExecutable(u"chromium"_s);
    if (chromium.isEmpty()) return;
    QTemporaryDir dir;
    QFile page(dir.filePath(u"invoice.html"_s));
    if (!page.open(QIODevice::WriteOnly)) return;
    page.write(html().toUtf8());
    page.close();
    std::vector<std::string> chromiumCall{chromium.toStdString()};
    for (const QString& a : chromiumArgs(dir, page.fileName(), dir.filePath(u"invoice.pdf"_s)))
        chromiumCall.push_back(a.toStdString());
    // The flag and one path give the child an argc of 3, the exact form main tests for; changing
    // either side means changing both.
    const std::vector<std::string> ourCall{self, "--print-once", dir.filePath(u"ours.pdf"_s).toStdString()};
    std::vector<double> ourMs, theirMs, ourMiB, theirMiB;
    // The two programs take turns, so a slow spell of the machine tends to fall on both instead of
    // on one side's three runs.
    for (int i = 0; i < 3; ++i) {
        const bench_support::ChildRun ours = bench_support::runChild(ourCall, 120);
        const bench_support::ChildRun theirs = bench_support::runChild(chromiumCall, 120);
        // One failed child drops the whole comparison, so no median is printed from fewer than
        // three pairs.
        if (!ours.ok || !theirs.ok) {
            std::printf("process against process: a child failed\n");
            return;
        }
        ourMs.push_back(ours.seconds * 1e3);
        theirMs.push_back(theirs.seconds * 1e3);
        ourMiB.push_back(ours.peakMiB);
        theirMiB.push_back(theirs.peakMiB);
    }
    using bench_support::MedianReporter;
    const double o = MedianReporter::median(ourMs), t = MedianReporter::median(theirMs);
    std::printf("process against process (both with their start): DocumentPdf %.1f ms, chromium %.1f ms, ratio %.3f; "
                "peak memory %.0f MiB against %.0f MiB (chromium's main process)\n",
                o, t, o / t, MedianReporter::median(ourMiB), MedianReporter::median(theirMiB));
}

}  // namespace

// Runs in one of two roles. Normally it runs the benchmarks and then compares processes; called
// with --print-once and a path, it writes one PDF and exits.
int main(int argc, char** argv) {
    // Has to be set before QApplication is constructed, which is when Qt picks its platform
    // plugin. A value from the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Read from the raw arguments, before QApplication and the benchmark library take out the ones
    // they recognise.
    const bool child = argc == 3 && std::string(argv[1]) == "--print-once";
    if (!child) bench_support::startSpawner();
    QApplication app(argc, argv);
    // The child leaves before any benchmark is set up. QApplication already exists by then, so its
    // start-up cost is part of the child's time, as Chromium's is of its own.
    if (child) return printOnce(argv[2]);
    benchmark::Initialize(&argc, argv);
    bench_support::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double engineMs = reporter.medianMs("DocumentPdfBytes"), chromiumMs = reporter.medianMs("ChromiumPdf");
    // Both figures must be present: the ratio divides by Chromium's time. For example, 50 ms
    // against 400 ms gives 0.125, within the goal of 0.5.
    if (engineMs > 0 && chromiumMs > 0) {
        std::printf("\ninvoice of %d positions to PDF (medians; DocumentPdf in this process without process start, "
                    "chromium a process with its start): DocumentPdf %.1f ms, chromium %.1f ms, ratio %.3f "
                    "(goal: at most 0.5)\n",
                    positions, engineMs, chromiumMs, engineMs / chromiumMs);
        compareProcesses(argv[0]);
    }
    benchmark::Shutdown();
    return 0;
}
