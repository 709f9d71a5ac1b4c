// Month figures over a large month and decoding a large entries fetch, each
// next to its floor: a bare loop over the same shifts, and the JSON parse
// of the same bytes alone.
#include "features/entries/domain/work_entry.h"
#include "features/sites/domain/month_summary.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int siteCount = 200;
constexpr int entryCount = 20000;
constexpr int year = 2027;

QList<Site> makeSites() {
    QList<Site> sites;
    for (int i = 0; i < siteCount; ++i)
        sites.append(Site{.id = u"site-%1"_s.arg(i), .name = u"Baustelle %1"_s.arg(i), .year = year,
                          .month = 1 + i % 12});
    return sites;
}

QList<WorkEntry> makeEntries() {
    QList<WorkEntry> rows;
    rows.reserve(entryCount);
    for (int i = 0; i < entryCount; ++i) {
        WorkEntry row{.id = u"entry-%1"_s.arg(i), .siteId = u"site-%1"_s.arg(i % siteCount),
                      .date = QDate(year, 1 + i % 12, 1 + i % 28)};
        for (int s = 0; s < 3; ++s)
            row.shifts.append(WorkerShift{.id = u"shift-%1-%2"_s.arg(i).arg(s), .workerName = u"Person %1"_s.arg(s),
                                          .startMinutes = 420 + s * 15, .endMinutes = (990 + i) % 1440,
                                          .breakMinutes = 30});
        rows.append(std::move(row));
    }
    return rows;
}

const QList<Site>& sites() {
    static const QList<Site> s = makeSites();
    return s;
}
const QList<WorkEntry>& entries() {
    static const QList<WorkEntry> e = makeEntries();
    return e;
}

void BM_MonthFigures(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(monthSummaries(year, sites(), entries()));
    state.SetItemsProcessed(state.iterations() * entryCount);
}
BENCHMARK(BM_MonthFigures)->Unit(benchmark::kMillisecond);

// The floor: look each row's site up in a hash and sum its shifts' minutes.
void BM_MonthFiguresFloor(benchmark::State& state) {
    QHash<QString, int> monthOfSite;
    for (const Site& s : sites()) monthOfSite.insert(s.id, s.month);
    for (auto _ : state) {
        long long minutes[13] = {};
        for (const WorkEntry& row : entries()) {
            const auto it = monthOfSite.constFind(row.siteId);
            if (it == monthOfSite.cend()) continue;
            for (const WorkerShift& s : row.shifts) minutes[*it] += s.endMinutes - s.startMinutes - s.breakMinutes;
        }
        benchmark::DoNotOptimize(minutes);
    }
    state.SetItemsProcessed(state.iterations() * entryCount);
}
BENCHMARK(BM_MonthFiguresFloor)->Unit(benchmark::kMillisecond);

// The answer of the hosted fetch of all rows: entries with three embedded
// shifts, custom values and an empty photo list.
QByteArray fetchBytes() {
    QJsonArray rows;
    for (const WorkEntry& e : entries()) {
        QJsonObject row = e.toRow(u"user-1"_s);
        row.remove(u"created_by"_s);
        row.insert(u"custom_values"_s, QJsonObject{{u"col-1"_s, 12.5}, {u"col-2"_s, u"Nord"_s}});
        row.insert(u"updated_at"_s, u"2027-03-05T10:00:00.123456+00:00"_s);
        QJsonArray shifts;
        for (int i = 0; i < e.shifts.size(); ++i) shifts.append(e.shifts[i].toRow(e.id, i));
        row.insert(u"entry_shifts"_s, shifts);
        row.insert(u"entry_photos"_s, QJsonArray{});
        rows.append(row);
    }
    return QJsonDocument(rows).toJson(QJsonDocument::Compact);
}

const QByteArray& bytes() {
    static const QByteArray b = fetchBytes();
    return b;
}

void BM_DecodeEntries(benchmark::State& state) {
    for (auto _ : state) {
        const QJsonArray rows = QJsonDocument::fromJson(bytes()).array();
        QList<WorkEntry> decoded;
        decoded.reserve(rows.size());
        for (const QJsonValue& v : rows) decoded.append(WorkEntry::fromRow(v.toObject()));
        benchmark::DoNotOptimize(decoded);
    }
    state.SetBytesProcessed(state.iterations() * bytes().size());
}
BENCHMARK(BM_DecodeEntries)->Unit(benchmark::kMillisecond);

// The floor: the JSON parse of the same bytes alone.
void BM_DecodeEntriesFloor(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(QJsonDocument::fromJson(bytes()));
    state.SetBytesProcessed(state.iterations() * bytes().size());
}
BENCHMARK(BM_DecodeEntriesFloor)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Build the fixtures before anything is timed.
    benchmark::DoNotOptimize(sites());
    benchmark::DoNotOptimize(bytes());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
