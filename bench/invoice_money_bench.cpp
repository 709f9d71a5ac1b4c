// The money figures of an invoice with 200 positions (every getter a screen
// or document reads), next to a bare loop over the same positions that does
// the same multiplications, divisions and sums in the same passes but never
// rounds to cents. Goal: the getters within 3x of the bare loop.
// Measured with scripts/bench (RelWithDebInfo, one pinned core of a quiet
// 8-core machine, mean of 5): one line in ten discounted 16.1 us against
// 6.4 us (2.5x); every line discounted 21.1 us against 8.4 us (2.5x). On a
// busy machine the second reached 3.0-3.5x: a discounted line needs three
// exact divisions by 100 where the bare loop needs one.
#include "features/invoices/domain/invoice.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

// 200 positions with varied quantities, prices and four rates; every tenth
// line carries a line discount (`discountedEvery` = 1: every line), and the
// invoice a document discount of 3 %.
Invoice largeInvoice(int discountedEvery) {
    const double rates[] = {20, 10, 13, 0, 20};
    const double discounts[] = {5, 12.5, 2.5};
    Invoice invoice{.id = QStringLiteral("bench"), .date = QDate(2026, 3, 5), .discountPercent = 3};
    for (int i = 0; i < 200; ++i) {
        invoice.positions.append(InvoicePosition{.id = QString::number(i),
                                                 .description = QStringLiteral("Position %1").arg(i),
                                                 .quantity = 1 + (i % 17) * 0.75,
                                                 .unitPrice = 3.45 + i * 1.11,
                                                 .vatRate = rates[i % 5],
                                                 .discountPercent = i % discountedEvery ? 0 : discounts[i % 3]});
    }
    return invoice;
}

// The getters' passes without the rounding steps.
namespace bare {

double lineNet(const InvoicePosition& p) {
    const double gross = p.quantity * p.unitPrice;
    return gross - gross * p.discountPercent / 100.0;
}

double subtotal(const Invoice& inv) {
    double sum = 0.0;
    for (const InvoicePosition& p : inv.positions) sum += lineNet(p);
    return sum;
}

double discount(const Invoice& inv) { return subtotal(inv) * inv.discountPercent / 100.0; }

double net(const Invoice& inv) {
    const double sub = subtotal(inv);
    return sub - sub * inv.discountPercent / 100.0;
}

double base(double lineNet, double sub, double documentDiscount) {
    return lineNet - documentDiscount * (sub == 0 ? 0.0 : lineNet / sub);
}

double vatTotal(const Invoice& inv) {
    if (inv.isSmallBusiness) return 0;
    const double sub = subtotal(inv);
    const double documentDiscount = sub * inv.discountPercent / 100.0;
    double sum = 0.0;
    for (const InvoicePosition& p : inv.positions) sum += base(lineNet(p), sub, documentDiscount) * p.vatRate / 100.0;
    return sum;
}

QList<VatAmount> vatByRate(const Invoice& inv) {
    QList<VatAmount> entries;
    if (inv.isSmallBusiness) return entries;
    const double sub = subtotal(inv);
    const double documentDiscount = sub * inv.discountPercent / 100.0;
    for (const InvoicePosition& p : inv.positions) {
        if (p.vatRate == 0) continue;
        const double vat = base(lineNet(p), sub, documentDiscount) * p.vatRate / 100.0;
        const auto entry =
            std::find_if(entries.begin(), entries.end(), [&](const VatAmount& e) { return e.rate == p.vatRate; });
        if (entry == entries.end()) entries.append({.rate = p.vatRate, .amount = vat});
        else entry->amount += vat;
    }
    return entries;
}

double gross(const Invoice& inv) { return net(inv) + vatTotal(inv); }

}  // namespace bare

void BM_InvoiceMoneyGetters(benchmark::State& state) {
    const Invoice invoice = largeInvoice(int(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(invoice.subtotal());
        benchmark::DoNotOptimize(invoice.discount());
        benchmark::DoNotOptimize(invoice.net());
        benchmark::DoNotOptimize(invoice.vatByRate());
        benchmark::DoNotOptimize(invoice.vatTotal());
        benchmark::DoNotOptimize(invoice.gross());
    }
}
// Argument: every how many lines one has a line discount.
BENCHMARK(BM_InvoiceMoneyGetters)->Arg(10)->Arg(1);

void BM_InvoiceBareLoop(benchmark::State& state) {
    const Invoice invoice = largeInvoice(int(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(bare::subtotal(invoice));
        benchmark::DoNotOptimize(bare::discount(invoice));
        benchmark::DoNotOptimize(bare::net(invoice));
        benchmark::DoNotOptimize(bare::vatByRate(invoice));
        benchmark::DoNotOptimize(bare::vatTotal(invoice));
        benchmark::DoNotOptimize(bare::gross(invoice));
    }
}
BENCHMARK(BM_InvoiceBareLoop)->Arg(10)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
