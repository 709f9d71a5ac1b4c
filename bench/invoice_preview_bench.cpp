// The invoice editor's live preview: from a changed draft of 20 positions to
// the first page of its PDF as an image (laid out, written off the UI thread,
// loaded and rendered by QtPdf), against writing the same PDF bytes alone.
// The preview's pause after a keystroke is left out (flush), so the figure is
// the work a change costs; while the pages are made the UI thread waits in its
// event loop. Goal: at most twice the bytes alone.
//
//   scripts/bench invoice_preview_bench

#include "core/l10n/providers.h"
#include "features/company/data/providers.h"
#include "features/customers/data/providers.h"
#include "features/invoices/presentation/invoice_preview.h"
#include "features/invoices/presentation/invoices_controller.h"
#include "features/print/pdf_theme.h"
#include "pdf/render.h"
#include "support/median_reporter.h"
#include "support/spin.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QImage>
#include <QPdfDocument>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

Company firm() {
    Company c;
    c.name = u"Malerbetrieb Krasniqi"_s;
    c.street = u"Hauptstraße 5"_s;
    c.postalCode = u"1010"_s;
    c.city = u"Wien"_s;
    c.iban = u"AT61 1904 3002 3457 3201"_s;
    c.invoiceFooter = u"Geschäftsführer: Arben Krasniqi"_s;
    return c;
}

Invoice draft(int revision) {
    Invoice inv{.id = u"i1"_s,
                .number = u"RE-2026-004"_s,
                .customerName = u"Hausverwaltung Venmoor GmbH"_s,
                .date = QDate(2026, 3, 5),
                .headerText = u"Für die Arbeiten im März danken wir Ihnen."_s,
                .discountPercent = 5};
    for (int i = 0; i < 20; ++i)
        inv.positions.append(InvoicePosition{.id = QString::number(i),
                                             .description = u"Wände gestrichen, Raum %1"_s.arg(i + 1),
                                             .quantity = double(i % 7 + 1) * 4.5,
                                             .unit = u"m²"_s,
                                             .unitPrice = 18.5 + revision % 10,
                                             .vatRate = i % 2 ? 10.0 : 20.0});
    return inv;
}

bool spinUntil(const std::function<bool()>& done, int ms = 20000) { return bench_support::spinUntil(done, ms); }

void PdfBytesAlone(benchmark::State& state) {
    pdfTheme();
    const AppL10nDe de;
    int revision = 0;
    for (auto _ : state) {
        const DocumentPdf document = invoicePdf(de, firm(), std::nullopt, draft(++revision));
        const QByteArray bytes = pdf::writePdf(document.layout(pdf::PageFormat::a4()));
        benchmark::DoNotOptimize(bytes.data());
    }
}

void DraftToFirstPageImage(benchmark::State& state) {
    pdfTheme();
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
    if (!spinUntil(ready)) {
        state.SkipWithError("the preview did not show");
        return;
    }
    // Between a change and its pages the UI thread sleeps in its event loop,
    // as the app's does, instead of spinning beside the thread that writes.
    QEventLoop loop;
    QObject::connect(preview.preview(), &pdf::PdfPreview::stateChanged, &loop, [&](pdf::PdfPreview::State s) {
        if (s != pdf::PdfPreview::State::rendering) loop.quit();
    });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    for (auto _ : state) {
        preview.setInvoice(draft(++revision));
        limit.start(20000);
        preview.flush();
        if (!ready()) loop.exec();
        if (!ready()) {
            state.SkipWithError("the preview did not render");
            return;
        }
        QPdfDocument* document = preview.preview()->document();
        const QSizeF page = document->pagePointSize(0);
        const QImage image = document->render(0, (page * (96.0 / 72.0)).toSize());
        benchmark::DoNotOptimize(image.constBits());
    }
}

BENCHMARK(PdfBytesAlone)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DraftToFirstPageImage)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench_support::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double bytesMs = reporter.medianMs("PdfBytesAlone"), previewMs = reporter.medianMs("DraftToFirstPageImage");
    if (bytesMs > 0 && previewMs > 0)
        std::printf("\n20-position invoice: draft to first page image %.1f ms, PDF bytes alone %.1f ms, ratio %.2f "
                    "(goal: at most 2)\n",
                    previewMs, bytesMs, previewMs / bytesMs);
    benchmark::Shutdown();
    return 0;
}
