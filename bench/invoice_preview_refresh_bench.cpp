// The invoice preview when nothing printed changed: the invoice page reloads
// its list, the customer list arrives again, the editor hands over the same
// draft. Such a refresh must render nothing (no layout, no PDF, no pages
// swapped); a changed draft renders once. The figures: the time of a refresh
// with unchanged content against one with a change, and the documents each
// rendered per refresh (goal: 0 for the unchanged one).
//
//   scripts/bench invoice_preview_refresh_bench

#include "core/l10n/providers.h"
#include "features/company/data/providers.h"
#include "features/customers/data/providers.h"
#include "features/invoices/presentation/invoice_preview.h"
#include "features/print/pdf_theme.h"
#include "support/spin.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <map>

using namespace Qt::StringLiterals;

namespace {

// Drives an invoice preview widget through many refreshes and counts how many documents it
// renders. The preview lives in a provider container whose customer and company data come from
// streams the benchmark holds itself. One shared routine first waits until the preview is ready,
// then hands it a draft per iteration and waits again; a flag decides whether that draft differs
// from the last one. The render count per refresh leaves as a benchmark counter, which the
// reporter collects and main prints after the run.
Company firm() {
    Company c;
    c.name = u"Malerbetrieb Krasniqi"_s;
    c.street = u"Hauptstraße 5"_s;
    c.postalCode = u"1010"_s;
    c.city = u"Wien"_s;
    c.iban = u"AT61 1904 3002 3457 3201"_s;
    return c;
}

// Only the unit price depends on the revision, so two calls with the same revision give separate
// objects with equal content.
Invoice draft(int revision) {
    Invoice inv{.id = u"i1"_s,
                .number = u"RE-2026-004"_s,
                .customerName = u"Hausverwaltung Venmoor GmbH"_s,
                .date = QDate(2026, 3, 5)};
    // Prices run from 18.5 to 27.5 and then wrap, so neighbouring revisions still differ: revision
    // 9 gives 27.5, revision 10 gives 18.5.
    for (int i = 0; i < 20; ++i)
        inv.positions.append(InvoicePosition{.id = QString::number(i),
                                             .description = u"Wände gestrichen, Raum %1"_s.arg(i + 1),
                                             .quantity = double(i % 7 + 1) * 4.5,
                                             .unit = u"m²"_s,
                                             .unitPrice = 18.5 + revision % 10,
                                             .vatRate = 20});
    return inv;
}

bool spinUntil(const std::function<bool()>& done, int ms = 20000) { return bench_support::spinUntil(done, ms); }

void refreshes(benchmark::State& state, bool changed) {
    pdfTheme();
    // Both controllers stand before the container because its overrides capture them by reference;
    // they must be destroyed after it.
    async::StreamController<QList<Customer>> customers;
    async::StreamController<Company> companies;
    state::ProviderContainer c(state::ContainerOptions{
        .overrides = {customersProvider.overrideWith([&](state::Ref&) { return customers.stream(); }),
                      companyStreamProvider.overrideWith([&](state::Ref&) { return companies.stream(); }),
                      appL10nProvider.overrideWithValue(AppL10nDe())}});
    auto keepCompany = c.listen(companyStreamProvider, [](const state::AsyncValue<Company>&) {});
    companies.add(firm());
    int revision = 0;
    InvoicePdfPreview preview(c, draft(revision), nullptr, pdf::PageFormat::a4());
    preview.resize(700, 900);
    const auto ready = [&] {
        return preview.preview() && preview.preview()->state() == pdf::PdfPreview::State::ready;
    };
    // The first document must be finished before the render count is read, or it would be charged
    // to the refreshes.
    if (!spinUntil(ready)) {
        state.SkipWithError("the preview did not show");
        return;
    }
    const int before = preview.renders();
    for (auto _ : state) {
        // Both cases build a new draft inside the timed part, so they differ in its content and
        // not in the cost of making it.
        preview.setInvoice(draft(changed ? ++revision : revision));
        preview.flush();
        // Ready describes the current state and cannot tell a new document from the previous one;
        // the render count does that.
        if (!spinUntil(ready)) {
            state.SkipWithError("the preview did not render");
            return;
        }
    }
    const double rendered = preview.renders() - before;
    state.counters["renders_per_refresh"] = rendered / double(state.iterations());
    // Turns the goal into a failure: a single render over all iterations is enough.
    if (!changed && rendered != 0) state.SkipWithError("a refresh with unchanged content rendered");
}

void UnchangedContent(benchmark::State& state) { refreshes(state, false); }
void ChangedContent(benchmark::State& state) { refreshes(state, true); }

BENCHMARK(UnchangedContent)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(ChangedContent)->Unit(benchmark::kMillisecond)->UseRealTime();

class RefreshReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            // Failed runs get no entry, so main prints no line for them.
            if (r.error_occurred || r.iterations == 0) continue;
            const auto counter = r.counters.find("renders_per_refresh");
            renders[r.benchmark_name()] = counter == r.counters.end() ? -1 : double(counter->second);
            millis[r.benchmark_name()] = r.GetAdjustedRealTime();
        }
    }
    std::map<std::string, double> renders, millis;
};

}  // namespace

int main(int argc, char** argv) {
    // Qt picks its platform when QApplication is constructed, so the default must be set before
    // that; a value already set wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RefreshReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The names are matched by prefix because the benchmark library appends suffixes such as
    // "/real_time".
    for (const auto& [name, renders] : reporter.renders)
        std::printf("%s: %.2f documents rendered per refresh%s\n", name.c_str(), renders,
                    name.rfind("UnchangedContent", 0) == 0 ? " (goal: 0)" : "");
    benchmark::Shutdown();
    return 0;
}
