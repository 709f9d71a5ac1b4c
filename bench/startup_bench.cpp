// The first window of the app against a bare Qt Widgets window, each as a
// whole process (process start, libraries, QApplication, the window shown
// until its first frame): startup_app_window, which starts the app as the
// program does (in-memory data, a fresh preference file), and
// startup_bare_window, a QMainWindow with one label. A third program,
// startup_fonts_window, is a bare window that shows what the first window
// shows without the app: the app's eight fonts, registered as the app does,
// and the sign-in page's texts in the page's fonts, one plain widget each.
// The three run in turn, so each set sees the same machine; the figures are
// the medians of the runs' ratios. Memory is each child's own peak (VmHWM,
// read by the child itself: a spawned child's ru_maxrss starts from its
// parent's). The summary also splits each side's time into its steps (before
// main, QApplication, the window made and shown, up to its first paint, that
// paint, the exit), from the marks each program writes on the clock this
// program reads.
//
// Goal: the app's first window within 1.3x the bare window's time.
//
//   scripts/bench startup_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

std::string directory;  // of this program, where the start-up programs are built

// The steps between the marks the start-up programs write, and from the last to their exit.
constexpr std::array<const char*, 5> marks{"main", "application", "shown", "paint", "frame"};
constexpr std::array<const char*, 6> stepNames{"before main", "QApplication", "window made and shown",
                                               "to its first paint", "first paint", "exit"};
using Steps = std::array<double, stepNames.size()>;  // ms

struct Run {
    double seconds = 0;
    double peakMiB = 0;
    std::optional<Steps> steps;  // when every mark was written
};

// The marks' times ("mark NAME N", nanoseconds of CLOCK_MONOTONIC, as steady_clock) as steps
// from `start` to `end`.
std::optional<Steps> stepsOf(const std::string& text, std::chrono::steady_clock::time_point start,
                             std::chrono::steady_clock::time_point end) {
    const auto ns = [](std::chrono::steady_clock::time_point t) {
        return double(std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count());
    };
    std::array<double, marks.size() + 2> at{};
    at.front() = ns(start);
    at.back() = ns(end);
    for (size_t i = 0; i < marks.size(); ++i) {
        const std::string key = std::string("mark ") + marks[i] + " ";
        const auto found = text.find(key);
        if (found == std::string::npos) return std::nullopt;
        at[i + 1] = std::atof(text.c_str() + found + key.size());
    }
    Steps steps{};
    for (size_t i = 0; i < steps.size(); ++i) steps[i] = (at[i + 1] - at[i]) / 1e6;
    return steps;
}

// Runs `program` to its end; its peak from the "peak_kib N" line it prints.
std::optional<Run> runProcess(const std::string& program) {
    int out[2];
    if (pipe(out) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    std::vector<char*> argv{const_cast<char*>(program.c_str()), nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return std::nullopt;
    }
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    Run run{.seconds = std::chrono::duration<double>(end - start).count(), .steps = stepsOf(text, start, end)};
    if (const auto at = text.find("peak_kib "); at != std::string::npos)
        run.peakMiB = std::atof(text.c_str() + at + 9) / 1024.0;
    return run;
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// What one program measured in every run of every repetition (with --benchmark_repetitions the
// benchmark runs once per repetition; the summary reads them all, not the last one's).
struct Side {
    std::vector<double> ms, mib;
    std::array<std::vector<double>, stepNames.size()> steps;

    void add(const Run& run) {
        ms.push_back(run.seconds * 1000);
        mib.push_back(run.peakMiB);
        if (run.steps)
            for (size_t i = 0; i < steps.size(); ++i) steps[i].push_back((*run.steps)[i]);
    }
};
Side app, fontsWindow, bare;
// The app against each floor, run by run (each set of three started in turn sees the same machine).
struct Ratios {
    std::vector<double> time, memory;

    void add(const Run& ours, const Run& floor) {
        time.push_back(ours.seconds / floor.seconds);
        if (floor.peakMiB > 0) memory.push_back(ours.peakMiB / floor.peakMiB);
    }
};
Ratios againstBare, againstFonts;

void AppFirstWindowAgainstBare(benchmark::State& state) {
    const std::string appProgram = directory + "/startup_app_window";
    const std::string fontsProgram = directory + "/startup_fonts_window";
    const std::string bareProgram = directory + "/startup_bare_window";
    // Warm-up: the libraries in the page cache for all three.
    if (!runProcess(bareProgram) || !runProcess(fontsProgram) || !runProcess(appProgram)) {
        state.SkipWithError("a start-up program did not run");
        return;
    }
    Ratios bareHere, fontsHere;  // this repetition's, for its counters
    for (auto _ : state) {
        const auto b = runProcess(bareProgram);
        const auto f = runProcess(fontsProgram);
        const auto a = runProcess(appProgram);
        if (!a || !f || !b) {
            state.SkipWithError("a start-up program failed");
            return;
        }
        state.SetIterationTime(a->seconds);
        app.add(*a);
        fontsWindow.add(*f);
        bare.add(*b);
        for (Ratios* r : {&againstBare, &bareHere}) r->add(*a, *b);
        for (Ratios* r : {&againstFonts, &fontsHere}) r->add(*a, *f);
    }
    state.counters["ratio"] = median(bareHere.time);
    state.counters["mem_ratio"] = median(bareHere.memory);
    state.counters["fonts_ratio"] = median(fontsHere.time);
}
BENCHMARK(AppFirstWindowAgainstBare)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

}  // namespace

int main(int argc, char** argv) {
    if (!getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::string self = argv[0];
    directory = self.find('/') == std::string::npos ? "." : self.substr(0, self.rfind('/'));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (!app.ms.empty()) {
        std::printf("\nfirst window, whole process (process start included on every side), medians of %zu runs in turn: "
                    "app %.0f ms, bare Qt window %.0f ms, ratio %.2f (goal: at most 1.3); peak memory app %.0f MiB, "
                    "bare %.0f MiB, ratio %.2f\n",
                    app.ms.size(), median(app.ms), median(bare.ms), median(againstBare.time), median(app.mib),
                    median(bare.mib), median(againstBare.memory));
        std::printf("against a bare window with the app's eight fonts and the sign-in page's texts: that window %.0f ms, "
                    "ratio %.2f; peak memory %.0f MiB, ratio %.2f\n",
                    median(fontsWindow.ms), median(againstFonts.time), median(fontsWindow.mib),
                    median(againstFonts.memory));
    }
    if (!app.steps.front().empty() && !fontsWindow.steps.front().empty() && !bare.steps.front().empty()) {
        std::printf("where the time goes (ms, app / fonts and texts / bare):");
        for (size_t i = 0; i < stepNames.size(); ++i)
            std::printf("%s %s %.1f / %.1f / %.1f", i ? "," : "", stepNames[i], median(app.steps[i]),
                        median(fontsWindow.steps[i]), median(bare.steps[i]));
        std::printf("\n");
    }
    benchmark::Shutdown();
    return 0;
}
