#pragma once
// The usual console table, and for the summary line after it the median real time of each
// benchmark: the "median" aggregate when --benchmark_repetitions made one, else the median of
// the runs reported (one run without repetitions). Names are run names, without the aggregate
// suffix ("Render/real_time", never "Render/real_time_stddev").

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace bench_support {

class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred || r.iterations <= 0) continue;
            const std::string name = r.run_name.str();
            const double ms = r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit) * 1e3;
            if (r.run_type == Run::RT_Aggregate) {
                if (r.aggregate_name == "median") aggregated_[name] = ms;
            } else {
                runs_[name].push_back(ms);
            }
        }
    }

    // The median in milliseconds of the first benchmark whose run name starts with `prefix`,
    // or a negative number when none ran.
    double medianMs(const std::string& prefix) const {
        for (const auto& [name, ms] : aggregated_)
            if (name.rfind(prefix, 0) == 0) return ms;
        for (const auto& [name, times] : runs_)
            if (name.rfind(prefix, 0) == 0) return median(times);
        return -1;
    }

    static double median(std::vector<double> v) {
        if (v.empty()) return -1;
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }

private:
    std::map<std::string, double> aggregated_;
    std::map<std::string, std::vector<double>> runs_;
};

}  // namespace bench_support
