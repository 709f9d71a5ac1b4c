// The formats that lists call once per row: short dates, month labels and
// euro amounts, next to the floor of plain Qt number formatting.
#include "core/l10n/app_l10n.h"
#include "core/utils/date_format.h"
#include "core/utils/money_format.h"

#include <QDate>

#include <benchmark/benchmark.h>

namespace {

const AppL10n de = AppL10nDe();

void BM_FormatShortDate(benchmark::State& state) {
    QDate date(2027, 1, 4);
    for (auto _ : state) {
        benchmark::DoNotOptimize(formatShortDate(de, date));
        date = date.addDays(1);
    }
}
BENCHMARK(BM_FormatShortDate);

void BM_MonthYearLabel(benchmark::State& state) {
    int month = 0;
    for (auto _ : state) benchmark::DoNotOptimize(monthYearLabel(de, 2027, 1 + month++ % 12));
}
BENCHMARK(BM_MonthYearLabel);

void BM_WeekdayInitials(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(weekdayInitials(de));
}
BENCHMARK(BM_WeekdayInitials);

void BM_FormatPrice(benchmark::State& state) {
    double amount = 1234.5;
    for (auto _ : state) {
        benchmark::DoNotOptimize(formatPrice(de, amount));
        amount += 0.01;
    }
}
BENCHMARK(BM_FormatPrice);

void BM_QtNumberFloor(benchmark::State& state) {
    double amount = 1234.5;
    for (auto _ : state) {
        benchmark::DoNotOptimize(QString::number(amount, 'f', 2));
        amount += 0.01;
    }
}
BENCHMARK(BM_QtNumberFloor);

}  // namespace

BENCHMARK_MAIN();
