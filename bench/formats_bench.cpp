// The formats that lists call once per row: short dates, month labels and
// euro amounts, next to the floor of plain Qt number formatting.
//
// Goal: each format within 5x the floor (QString::number).
//
//   scripts/bench formats_bench
#include "core/l10n/app_l10n.h"
#include "core/utils/date_format.h"
#include "core/utils/money_format.h"

#include <QDate>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

const AppL10n de = AppL10nDe();

void BM_FormatShortDate(benchmark::State& state) {
    // The days of ten years in turn: the dates of real lists.
    const QDate first(2027, 1, 4);
    int day = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(formatShortDate(de, first.addDays(day)));
        day = (day + 1) % 3653;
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

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // With repetitions, the median of each benchmark's runs.
        for (const Run& r : runs) {
            if (r.error_occurred || r.iterations <= 0) continue;
            const std::string& name = r.run_name.function_name;
            if (r.run_type == Run::RT_Aggregate ? r.aggregate_name == "median" : !nanos.count(name))
                nanos[name] = r.GetAdjustedRealTime();
        }
    }
    std::map<std::string, double> nanos;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double floor = reporter.nanos.count("BM_QtNumberFloor") ? reporter.nanos["BM_QtNumberFloor"] : 0;
    if (floor > 0) {
        std::printf("\nQString::number %.0f ns per call; against it (goal: at most 5):\n", floor);
        for (const char* name : {"BM_FormatPrice", "BM_FormatShortDate", "BM_MonthYearLabel"})
            if (reporter.nanos.count(name))
                std::printf("  %-20s %6.0f ns, ratio %.2f\n", name + 3, reporter.nanos[name], reporter.nanos[name] / floor);
    }
    benchmark::Shutdown();
    return 0;
}
