// A month's work log of 1,000 entries printed to PDF: by the layout engine
// (a hand-made document, and the same month through SiteReportPrinter)
// in memory, and the same rows as an HTML table by headless Chromium
// (--print-to-pdf). Prints both times and the ratio; the goal is at most
// half of Chromium's time. The in-process figures leave out our program's
// start while Chromium's include its own; the process-against-process line
// starts this program to print the same work log to a file, timed and
// measured as Chromium is (both with their start, peak memory of each
// process alone).
//
//   scripts/bench pdf_bench [--benchmark_min_time=...]

#include "features/print/pdf_theme.h"
#include "features/print/site_report_printer.h"
#include "pdf/render.h"
#include "support/child_process.h"
#include "support/median_reporter.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdio>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Compares the time to print a large work log to PDF with our own layout engine and with a
// headless browser. The same thousand generated entries take three routes: a document assembled by
// hand, the app's report printer fed with models, and an HTML page given to Chromium. The
// benchmarks yield medians, from which main prints ratios. When the printer and Chromium both have
// a result, main also starts this program and Chromium as separate processes, so that both times
// include the start.
constexpr int entries = 1000;

// One table row as finished text, shared by the hand-made document and the HTML page so that both
// print the same words.
struct Entry {
    QString day;
    QString weekday;
    QString people;
    QString total;
    QString description;
    QString extra;
};

// Built on the first call and kept, so later documents reuse the same strings.
const std::vector<Entry>& rows() {
    static const std::vector<Entry> all = [] {
        const QStringList weekdays{u"Montag"_s, u"Dienstag"_s, u"Mittwoch"_s, u"Donnerstag"_s, u"Freitag"_s};
        const QStringList names{u"Anna Muster"_s, u"Besnik Krasniqi"_s, u"Jonas Weber"_s};
        std::vector<Entry> out;
        for (int i = 0; i < entries; ++i) {
            QStringList shifts;
            // Gives one, two or three people in turn: entry 0 has one, entry 2 has three. The row
            // heights therefore vary.
            for (int s = 0; s <= i % 3; ++s)
                shifts << names[s] + u"\n07:00–15:30 · Pause 30 Min. · 8 Std."_s;
            // The total follows the number of people at 8 hours each, so entry 2 shows 24. Every
            // fourth entry leaves the last column empty.
            out.push_back({QString::number(i % 31 + 1), weekdays[i % 5], shifts.join(u"\n\n"_s),
                           QString::number((i % 3 + 1) * 8) + u" Std."_s,
                           u"Wände im Erdgeschoss gespachtelt und zweimal gestrichen, Raum %1"_s.arg(i),
                           i % 4 ? u"Ja"_s : QString()});
        }
        return out;
    }();
    return all;
}

// Builds a new document on each call; inside the timed loop its assembly counts as part of the
// printing.
pdf::Document workLog() {
    const QColor grey(0xFFBDBDBD);
    const QColor label(0xFF616161);
    // The three fixed widths equal those in the HTML table. What they and the content-sized last
    // column leave over is shared 3 to 2 between people and description.
    pdf::Table t{.columns = {pdf::Width::fixed(34), pdf::Width::fixed(62), pdf::Width::flex(3),
                             pdf::Width::fixed(52), pdf::Width::flex(2), pdf::Width::content()},
                 .lines = pdf::Table::Lines::grid,
                 .lineWidth = 0.5,
                 .lineColor = grey,
                 .cellPadding = {5, 5, 5, 5},
                 .headingPadding = {5, 5, 5, 5},
                 .headingBackground = QColor(0xFFEEEEEE),
                 .repeatHeading = true};
    for (const QString& h : {u"Datum"_s, u"Tag"_s, u"Personen & Arbeitszeiten"_s, u"Gesamt"_s,
                             u"Beschreibung der Arbeit"_s, u"Gerüst"_s})
        t.heading.push_back(pdf::text(h, {.size = 9, .bold = true}, pdf::Align::center));
    const pdf::TextStyle cell{.size = 9};
    // The cells follow the order of the columns and headings; a new column needs a change in all
    // three places and in the HTML.
    for (const Entry& e : rows())
        t.rows.push_back({pdf::text(e.day, cell), pdf::text(e.weekday, cell), pdf::text(e.people, cell),
                          pdf::text(e.total, cell), pdf::text(e.description, cell), pdf::text(e.extra, cell)});

    pdf::Document d;
    d.title = u"Baustelle Süd"_s;
    d.theme = pdfTheme();
    d.pageSize = pdf::PageFormat::a4().landscape().size;
    d.margins = {24, 24, 24, 24};
    // The colours are captured by value because the document keeps this function and calls it
    // after workLog has returned.
    d.header = [label, grey](const pdf::PageInfo&) {
        return pdf::column({pdf::row({pdf::flex(1, pdf::column({pdf::text(u"Malerbetrieb Muster"_s, {.size = 14, .bold = true}),
                                                                pdf::text(u"Sarnovik"_s, {.size = 9, .color = label})})),
                                      pdf::content(pdf::column({pdf::text(u"Baustelle Süd"_s, {.size = 12, .bold = true}, pdf::Align::right),
                                                                pdf::text(u"März 2026"_s, {.size = 9, .color = label}, pdf::Align::right)}))},
                                     pdf::VAlign::center),
                            pdf::spacer(8), pdf::bar(1, grey), pdf::spacer(14)});
    };
    // The footer shows the total number of pages, which is known only once the body has been
    // divided into pages.
    d.footer = [](const pdf::PageInfo& page) {
        const pdf::TextStyle small{.size = 8, .color = QColor(0xFF757575)};
        return pdf::row({pdf::flex(1, pdf::text(u"Gedruckt am 17.12.2026"_s, small)),
                         pdf::content(pdf::text(u"%1 / %2"_s.arg(page.number).arg(page.count), small, pdf::Align::right))});
    };
    d.body = {pdf::table(std::move(t)), pdf::spacer(10),
              pdf::text(u"Gesamt: 16000 Std."_s, {.size = 11, .bold = true}, pdf::Align::right)};
    return d;
}

QString html() {
    // The style mirrors the engine's document: same margins, padding, font sizes and a table
    // heading that repeats on each page. The pre-wrap setting keeps the line breaks in the people
    // column, without which the rows would be much lower and the comparison uneven.
    QString s = uR"(<!doctype html><html><head><meta charset="utf-8"><title>Baustelle Süd</title><style>
@page { size: A4 landscape; margin: 24pt; }
body { font-family: sans-serif; font-size: 9pt; margin: 0; }
.head { display: flex; justify-content: space-between; align-items: center; border-bottom: 1pt solid #bdbdbd; padding-bottom: 8pt; margin-bottom: 14pt; }
.firm { font-size: 14pt; font-weight: bold; } .site { font-size: 12pt; font-weight: bold; text-align: right; }
.label { font-size: 9pt; color: #616161; }
table { border-collapse: collapse; width: 100%; }
thead { display: table-header-group; }
th { background: #eeeeee; font-weight: bold; text-align: center; }
th, td { border: 0.5pt solid #bdbdbd; padding: 5pt; vertical-align: top; text-align: left; white-space: pre-wrap; }
tr { break-inside: avoid; }
.total { text-align: right; font-size: 11pt; font-weight: bold; margin-top: 10pt; }
</style></head><body>
<div class="head"><div><div class="firm">Malerbetrieb Muster</div><div class="label">Sarnovik</div></div>
<div><div class="site">Baustelle Süd</div><div class="label">März 2026</div></div></div>
<table><colgroup><col style="width:34pt"><col style="width:62pt"><col style="width:30%"><col style="width:52pt"><col style="width:20%"><col></colgroup>
<thead><tr><th>Datum</th><th>Tag</th><th>Personen &amp; Arbeitszeiten</th><th>Gesamt</th><th>Beschreibung der Arbeit</th><th>Gerüst</th></tr></thead><tbody>
)"_s;
    // People and descriptions are escaped as free text; the other fields are numbers and fixed
    // words without markup characters. All six values go in with one arg call, so a percent sign
    // in a text is not replaced.
    for (const Entry& e : rows())
        s += u"<tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td><td>%5</td><td>%6</td></tr>\n"_s.arg(
            e.day, e.weekday, e.people.toHtmlEscaped(), e.total, e.description.toHtmlEscaped(), e.extra);
    s += u"</tbody></table><div class=\"total\">Gesamt: 16000 Std.</div></body></html>\n"_s;
    return s;
}

void EnginePdf(benchmark::State& state) {
    pdfTheme();  // fonts are loaded once per process, not per document
    qint64 size = 0;
    for (auto _ : state) {
        // Covers assembling the document, laying it out and writing the bytes, all in memory.
        const QByteArray bytes = pdf::writePdf(workLog());
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.data());
    }
    // The size of the last document, a quick check that the compared outputs are of a similar
    // kind.
    state.counters["bytes"] = double(size);
}

// The same month through the app's own work log printer (models in, PDF out).
SiteReportPrinter::Input siteMonth() {
    SiteReportPrinter::Input in{.columns = {CustomColumn{.id = u"geruest"_s, .label = u"Gerüst"_s}},
                                .l10n = AppL10nDe(),
                                .languageCode = u"de"_s,
                                .site = {.id = u"s"_s, .name = u"Baustelle Süd"_s, .year = 2026, .month = 3}};
    in.company.name = u"Malerbetrieb Muster"_s;
    const QStringList names{u"Anna Muster"_s, u"Besnik Krasniqi"_s, u"Jonas Weber"_s};
    for (int i = 0; i < entries; ++i) {
        WorkEntry e;
        e.id = QString::number(i);
        // Days run from 1 to 31, which is valid because March has 31 days; a shorter month would
        // produce invalid dates.
        e.date = QDate(2026, 3, i % 31 + 1);
        // Follows the same pattern of one to three people as rows(). From 420 to 930 minutes less
        // a break of 30 leaves 480, the 8 hours written there as text.
        for (int s = 0; s <= i % 3; ++s)
            e.shifts.push_back({.id = QString::number(s), .workerName = names[s], .startMinutes = 420,
                                .endMinutes = 930, .breakMinutes = 30});
        e.description = u"Wände im Erdgeschoss gespachtelt und zweimal gestrichen, Raum %1"_s.arg(i);
        // The key must equal the id of the custom column above, or the value has no column to
        // appear in.
        if (i % 4) e.customValues.insert(u"geruest"_s, u"Ja"_s);
        in.entries.push_back(std::move(e));
    }
    return in;
}

void SiteReportPdf(benchmark::State& state) {
    pdfTheme();
    // The models are made once before the loop, so the time covers the printer's layout and the
    // PDF writing.
    const SiteReportPrinter::Input in = siteMonth();
    qint64 size = 0;
    for (auto _ : state) {
        const QByteArray bytes = pdf::writePdf(SiteReportPrinter{}.layout(in, pdf::PageFormat::a4()));
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["bytes"] = double(size);
}

// Shared by the benchmark and the process comparison, so both run Chromium in the same way. Its
// profile lies in the temporary directory and leaves the user's own untouched.
QStringList chromiumArgs(const QTemporaryDir& dir, const QString& page, const QString& out) {
    return {u"--headless"_s, u"--no-sandbox"_s, u"--disable-gpu"_s, u"--no-pdf-header-footer"_s,
            u"--user-data-dir="_s + dir.filePath(u"profile"_s), u"--print-to-pdf="_s + out,
            QUrl::fromLocalFile(page).toString()};
}

void ChromiumPdf(benchmark::State& state) {
    const QString chromium = QStandardPaths::findExecutable(u"chromium"_s);
    // Without Chromium only this benchmark is skipped; the engine and the printer still give their
    // figures.
    if (chromium.isEmpty()) {
        state.SkipWithError("chromium is not installed (scripts/install-deps)");
        return;
    }
    QTemporaryDir dir;
    QFile page(dir.filePath(u"log.html"_s));
    if (!page.open(QIODevice::WriteOnly)) {
        state.SkipWithError("cannot write the HTML page");
        return;
    }
    page.write(html().toUtf8());
    // Closing flushes the page to disk before another process reads it. Writing it once here keeps
    // the HTML generation out of the time.
    page.close();
    const QString out = dir.filePath(u"log.pdf"_s);
    qint64 size = 0;
    for (auto _ : state) {
        // Removes the previous result, so the existence check below proves that this iteration
        // wrote a file.
        QFile::remove(out);
        QProcess p;
        p.setStandardErrorFile(QProcess::nullDevice());
        p.start(chromium, chromiumArgs(dir, page.fileName(), out));
        p.setStandardOutputFile(QProcess::nullDevice());
        // Allows two minutes per run. A run that finishes without leaving a PDF counts as failed
        // too.
        if (!p.waitForFinished(120000) || !QFile::exists(out)) {
            state.SkipWithError("chromium did not print the page");
            return;
        }
        size = QFileInfo(out).size();
    }
    state.counters["bytes"] = double(size);
}

BENCHMARK(EnginePdf)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SiteReportPdf)->Unit(benchmark::kMillisecond)->UseRealTime();
// A fixed three iterations, since each one starts a whole browser.
BENCHMARK(ChromiumPdf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The child of the process comparison: the work log through the printer, written to `out`.
int printOnce(const char* out) {
    // Font loading and building the models belong to the measured work here, as this process does
    // them for a single document.
    const QByteArray bytes = pdf::writePdf(SiteReportPrinter{}.layout(siteMonth(), pdf::PageFormat::a4()));
    QFile file(QString::fromLocal8Bit(out));
    // The exit code is 0 only if the file opened and took all the bytes; the parent relies on it
    // to detect a failure.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() ? 0 : 1;
}

// Process against process: this program printing the work log once, and Chromium printing the
// page once, each started and timed the same way; medians of three.
void compareProcesses(const char* self) {
    const QString chromium = QStandardPaths::findExecutable(u"chromium"_s);
    // Chromium is optional, so its absence ends the comparison without a message.
    if (chromium.isEmpty()) return;
    QTemporaryDir dir;
    QFile page(dir.filePath(u"log.html"_s));
    if (!page.open(QIODevice::WriteOnly)) return;
    page.write(html().toUtf8());
    page.close();
    std::vector<std::string> chromiumCall{chromium.toStdString()};
    for (const QString& a : chromiumArgs(dir, page.fileName(), dir.filePath(u"log.pdf"_s))) chromiumCall.push_back(a.toStdString());
    const std::vector<std::string> ourCall{self, "--print-once", dir.filePath(u"ours.pdf"_s).toStdString()};
    std::vector<double> ourMs, theirMs, ourMiB, theirMiB;
    // The two programs take turns, so a change in the machine's load is more likely to touch both
    // sides than just one.
    for (int i = 0; i < 3; ++i) {
        const bench_support::ChildRun ours = bench_support::runChild(ourCall, 120);
        const bench_support::ChildRun theirs = bench_support::runChild(chromiumCall, 120);
        // One failure drops the whole comparison, because medians over unequal numbers of runs
        // would not be comparable.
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
    // The ratio is ours divided by Chromium's, so below 1 the printer is faster: 200 ms against
    // 1000 ms prints 0.200.
    const double o = MedianReporter::median(ourMs), t = MedianReporter::median(theirMs);
    std::printf("process against process (both with their start): printer %.1f ms, chromium %.1f ms, ratio %.3f; "
                "peak memory %.0f MiB against %.0f MiB (chromium's main process)\n",
                o, t, o / t, MedianReporter::median(ourMiB), MedianReporter::median(theirMiB));
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The child call is recognised by its exact shape, so ordinary benchmark flags do not trigger
    // it.
    const bool child = argc == 3 && std::string(argv[1]) == "--print-once";
    // Comes before QApplication and is left out in the child, which only prints its document.
    if (!child) bench_support::startSpawner();
    QApplication app(argc, argv);
    if (child) return printOnce(argv[2]);
    benchmark::Initialize(&argc, argv);
    bench_support::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // These strings must match the names of the benchmark functions, or the medians are not found.
    const double engineMs = reporter.medianMs("EnginePdf"), chromiumMs = reporter.medianMs("ChromiumPdf"),
                 printerMs = reporter.medianMs("SiteReportPdf");
    std::printf("\nmedians; ours in this process (no process start), chromium a process (its start included)\n");
    // A result missing on either side, through a filter or because Chromium is not installed,
    // suppresses the line instead of printing a meaningless ratio.
    if (engineMs > 0 && chromiumMs > 0)
        std::printf("work log of %d entries to PDF: engine %.1f ms, chromium %.1f ms, ratio %.3f (goal: at most 0.5)\n",
                    entries, engineMs, chromiumMs, engineMs / chromiumMs);
    if (printerMs > 0 && chromiumMs > 0) {
        std::printf("site work log printer, %d entries: %.1f ms, chromium %.1f ms, ratio %.3f (goal: at most 0.5)\n",
                    entries, printerMs, chromiumMs, printerMs / chromiumMs);
        // Starts six more processes, three for each side, and so runs only when both the printer
        // and Chromium have produced a figure.
        compareProcesses(argv[0]);
    }
    benchmark::Shutdown();
    return 0;
}
