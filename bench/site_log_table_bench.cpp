// The site log's table for a busy site (2,000 rows of three shifts and three
// custom columns) next to its floor, a bare QTableWidget filled with the same
// texts; and the table taking a list in which one row changed.
//
// Targets: the build within 2x the floor; one changed row at most 0.1x the build.
#include "core/l10n/app_l10n.h"
#include "core/preferences/shared_preferences.h"
#include "core/theme/app_theme.h"
#include "core/utils/date_format.h"
#include "core/utils/duration_format.h"
#include "features/auth/data/providers.h"
#include "features/columns/data/local_custom_columns_repository.h"
#include "features/columns/data/providers.h"
#include "features/sites/presentation/site_log_table.h"
#include "ui/theme.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QHeaderView>
#include <QImage>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Row 1000 is edited by the one-row benchmark, so this must stay above 1000. The item rates of the
// build and its floor count rows by it too.
constexpr int rowCount = 2000;

// The ids c1 to c3 are the keys that makeEntries() fills in customValues, and Setup waits for
// exactly this many columns. Change all three places together.
QList<CustomColumn> columns() {
    return {CustomColumn{.id = u"c1"_s, .label = u"Wetter"_s, .sortIndex = 0},
            CustomColumn{.id = u"c2"_s, .label = u"Material"_s, .sortIndex = 1},
            CustomColumn{.id = u"c3"_s, .label = u"Menge"_s, .type = CustomColumnType::number, .sortIndex = 2}};
}

QList<WorkEntry> makeEntries() {
    QList<WorkEntry> rows;
    rows.reserve(rowCount);
    for (int i = 0; i < rowCount; ++i) {
        // Days stop at 28 so that the date is valid in February too. Row 1000 gets month 1 + 4 and
        // day 1 + 20, 21 May 2026; the dates repeat every 84 rows and are not in ascending order.
        WorkEntry row{.id = u"entry-%1"_s.arg(i), .siteId = u"site"_s, .date = QDate(2026, 1 + i % 12, 1 + i % 28)};
        for (int s = 0; s < 3; ++s)
            row.shifts.append(WorkerShift{.id = u"shift-%1-%2"_s.arg(i).arg(s), .workerName = u"Person %1"_s.arg(s),
                                          .startMinutes = 420 + s * 15, .endMinutes = 990, .breakMinutes = 30,
                                          .note = s == 0 ? u"Schalung Ostwand"_s : QString()});
        row.description = u"Rohbau Erdgeschoss, Vorbereitung Estrich, Abschnitt %1"_s.arg(i);
        row.customValues = {{u"c1"_s, u"sonnig"_s}, {u"c2"_s, u"Beton C25"_s}, {u"c3"_s, QString::number(i % 40)}};
        rows.append(std::move(row));
    }
    return rows;
}

const QList<WorkEntry>& entries() {
    static const QList<WorkEntry> e = makeEntries();
    return e;
}

// One container for the run: German, a foreman, the three columns loaded.
struct Setup {
    // Members are destroyed in reverse order: the subscription goes first, then the container, and
    // the directory with the preference file last.
    QTemporaryDir dir;
    std::unique_ptr<state::ProviderContainer> container;
    async::Subscription keepColumns;

    Setup() {
        auto prefs = std::make_shared<QSettings>(dir.filePath(u"p.ini"_s), QSettings::IniFormat);
        auto repo = std::make_shared<LocalCustomColumnsRepository>();
        AppUser user;
        user.id = u"u"_s;
        user.role = UserRole::foreman;
        container = std::make_unique<state::ProviderContainer>(state::ContainerOptions{
            .overrides = {sharedPreferencesProvider.overrideWithValue(prefs),
                          currentUserProvider.overrideWithValue(std::optional<AppUser>(user)),
                          customColumnsRepositoryProvider.overrideWithValue(
                              std::static_pointer_cast<CustomColumnsRepository>(repo))}});
        // The columns are stored before anything listens. waitFor runs the event loop until the
        // task is done, so an application object must already exist.
        QCoro::waitFor(repo->saveAll(columns()));
        keepColumns = container->listen(customColumnsStreamProvider, [](const auto&) {});
        // A stream without a value yet counts as zero columns, so this keeps handling events until
        // all three have arrived. With any other number of columns the loop would not end.
        while (container->read(customColumnsStreamProvider).valueOr({}).size() != 3)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
};

// Built on the first call, which the table benchmarks make ahead of their timed loops, so the wait
// for the columns is not measured.
Setup& setup() {
    static Setup s;
    return s;
}

SiteLogActions noActions() { return {}; }

// Renders without showing the widget, and only the top 1280 x 800 pixels, the size the tables are
// given. Handing the pixels to DoNotOptimize keeps the work from being dropped.
void paintTop(QWidget* widget) {
    QImage image(1280, 800, QImage::Format_ARGB32_Premultiplied);
    widget->render(&image, {}, QRegion(0, 0, 1280, 800));
    benchmark::DoNotOptimize(image.constBits());
}

void BM_SiteLogTableBuild(benchmark::State& state) {
    auto& c = *setup().container;
    for (auto _ : state) {
        auto* table = new SiteLogTable(c, noActions());
        table->resize(1280, 800);
        table->setEntries(entries());
        paintTop(table);
        // Deleted at once, so tables do not pile up across iterations; tearing down is part of the
        // measured time, as in the floor.
        delete table;
    }
    state.SetItemsProcessed(state.iterations() * rowCount);
}
BENCHMARK(BM_SiteLogTableBuild)->Unit(benchmark::kMillisecond);

// The floor: the same texts in a plain item table, rows sized to their content.
void BM_QTableWidgetFloor(benchmark::State& state) {
    const AppL10n l10n = AppL10nDe();
    // Formatting happens once, ahead of the timed loop, so the floor pays only for items, row
    // sizing and painting.
    QList<QStringList> texts;
    for (const WorkEntry& e : entries()) {
        QStringList people;
        for (const WorkerShift& s : e.shifts) {
            people << s.workerName << shiftLine(l10n, s, true);
            // A shift gives two lines, plus one if it has a note. With a note on the first of
            // three shifts only, the cell has 7 lines.
            if (!s.note.isEmpty()) people << s.note;
        }
        // Nine texts in column order, matching the 9 columns below. The day is padded to two
        // digits, so 5 becomes "05".
        texts << QStringList{u"%1\n%2\n%3"_s.arg(e.date.day(), 2, 10, QLatin1Char('0'))
                                 .arg(weekdayName(l10n, e.date), formatShortDate(l10n, e.date)),
                             people.join(u'\n'), formatHoursMinutes(e.totalMinutes(), l10n), e.description,
                             u"—"_s, e.customValues.value(u"c1"_s), e.customValues.value(u"c2"_s),
                             e.customValues.value(u"c3"_s), QString()};
    }
    for (auto _ : state) {
        auto* table = new QTableWidget(rowCount, 9);
        // The table owns its items, so deleting it also frees these 18,000.
        for (int r = 0; r < rowCount; ++r)
            for (int col = 0; col < 9; ++col) table->setItem(r, col, new QTableWidgetItem(texts[r][col]));
        table->resize(1280, 800);
        // Without this the rows would keep their default height and the multi-line texts would not
        // be measured.
        table->resizeRowsToContents();
        paintTop(table);
        delete table;
    }
    state.SetItemsProcessed(state.iterations() * rowCount);
}
BENCHMARK(BM_QTableWidgetFloor)->Unit(benchmark::kMillisecond);

// A new list with one row edited: only that row is laid out again.
void BM_SiteLogTableOneRowChange(benchmark::State& state) {
    auto& c = *setup().container;
    auto* table = new SiteLogTable(c, noActions());
    table->resize(1280, 800);
    table->setEntries(entries());
    // The copy shares its data until the first write, which detaches it, so entries() stays
    // unchanged for the other benchmarks.
    QList<WorkEntry> list = entries();
    int turn = 0;
    for (auto _ : state) {
        // The counter makes the text differ on each pass; a fixed text would leave nothing changed
        // from the second pass on.
        list[1000].description = u"Geändert %1"_s.arg(++turn);
        table->setEntries(list);
        paintTop(table);
    }
    delete table;
}
BENCHMARK(BM_SiteLogTableOneRowChange)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Must come before QApplication, which picks its platform plugin when constructed. A value
    // already set in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ui::Theme::apply(AppTheme::light());
    // Removes the flags it knows from argv; whatever is left is reported and ends the run with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
