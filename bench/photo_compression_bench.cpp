// Shrinking a 12-megapixel photo (4000 × 3000 JPEG) to the stored photo size,
// against ImageMagick doing the same:
//   convert in.jpg -filter Box -resize 1600x1600 -quality 72 -sampling-factor 1x1 out.jpg
// Prints both wall times and the ratio: compressPhoto in this process (no process
// start) against a convert process (its start included), and then process against
// process: this program started to compress one file against convert, both with
// their start, and the peak memory of each (measured on the child alone).
//
// Usage: photo_compression_bench [benchmark flags]

#include "features/entries/data/photo_compression.h"
#include "image/jpeg.h"
#include "support/child_process.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

// A camera-like photo: smooth light and colour gradients, some structure and
// sensor noise, stored as a quality-90 JPEG with 2×2 chroma subsampling.
QByteArray makeTestPhoto() {
    std::vector<uchar> pixels(size_t(kWidth) * kHeight * 3);
    QRandomGenerator noise(42);
    for (int y = 0; y < kHeight; ++y) {
        uchar* p = &pixels[size_t(y) * kWidth * 3];
        for (int x = 0; x < kWidth; ++x, p += 3) {
            const double fx = double(x) / kWidth, fy = double(y) / kHeight;
            const double wave = 40.0 * std::sin(fx * 37.0 + fy * 11.0) * std::cos(fy * 23.0 - fx * 5.0);
            const int n = int(noise.bounded(25)) - 12;
            p[0] = uchar(std::clamp(int(90 + 120 * fx + wave) + n, 0, 255));
            p[1] = uchar(std::clamp(int(140 - 60 * fy + 0.5 * wave) + n, 0, 255));
            p[2] = uchar(std::clamp(int(60 + 150 * fy * fx - wave) + n, 0, 255));
        }
    }
    return image::writeJpeg(pixels.data(), kWidth, kHeight, qsizetype(kWidth) * 3, 3,
                            {.quality = 90, .subsampleChroma = true, .exif = {}, .icc = {}});
}

struct Fixture {
    QTemporaryDir dir;
    QString input;
    QByteArray bytes;
    QString imageMagick;  // empty when ImageMagick is missing
};

Fixture& fixture() {
    static Fixture* f = [] {
        auto* fx = new Fixture;
        fx->bytes = makeTestPhoto();
        fx->input = fx->dir.filePath(QStringLiteral("photo.jpg"));
        QFile file(fx->input);
        if (!file.open(QIODevice::WriteOnly) || file.write(fx->bytes) != fx->bytes.size()) std::abort();
        fx->imageMagick = QStandardPaths::findExecutable(QStringLiteral("convert"));
        return fx;
    }();
    return *f;
}

using bench_support::ChildRun;
using bench_support::runChild;

std::vector<std::string> imageMagickArgs(const QString& output) {
    const Fixture& f = fixture();
    return {f.imageMagick.toStdString(), f.input.toStdString(), "-filter", "Box", "-resize", "1600x1600",
            "-quality", "72", "-sampling-factor", "1x1", output.toStdString()};
}

std::vector<std::string> selfArgs(const char* self, const QString& output) {
    return {self, "--compress-once", fixture().input.toStdString(), output.toStdString()};
}

std::vector<double> ourTimes, decodeTimes, imageMagickTimes;

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void BM_CompressPhoto(benchmark::State& state) {
    const QByteArray& bytes = fixture().bytes;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        QByteArray out = compressPhoto(bytes);
        ourTimes.push_back(double(t.nsecsElapsed()) / 1e9);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_CompressPhoto)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The floor: reading every pixel of the photo and nothing else.
void BM_DecodeOnly(benchmark::State& state) {
    const QByteArray& bytes = fixture().bytes;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        image::JpegReader reader(bytes);
        if (!reader.start()) state.SkipWithError("decode failed");
        std::vector<uchar> row(size_t(reader.width()) * size_t(reader.channels()));
        while (reader.readRow(row.data())) benchmark::DoNotOptimize(row.data());
        decodeTimes.push_back(double(t.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_DecodeOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

void BM_ImageMagick(benchmark::State& state) {
    const Fixture& f = fixture();
    if (f.imageMagick.isEmpty()) {
        state.SkipWithError("ImageMagick's convert is not installed (scripts/install-deps)");
        return;
    }
    const QString output = f.dir.filePath(QStringLiteral("magick.jpg"));
    for (auto _ : state) {
        const ChildRun run = runChild(imageMagickArgs(output));
        if (!run.ok) {
            state.SkipWithError("convert failed");
            break;
        }
        imageMagickTimes.push_back(run.seconds);
    }
}
BENCHMARK(BM_ImageMagick)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(7);

// Child mode: compress one file and write the result, nothing else.
int compressOnce(const char* input, const char* output) {
    QFile in(QString::fromLocal8Bit(input));
    if (!in.open(QIODevice::ReadOnly)) return 2;
    const QByteArray out = compressPhoto(in.readAll());
    QFile file(QString::fromLocal8Bit(output));
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size()) return 3;
    return 0;
}

void printSummary(const char* self) {
    const Fixture& f = fixture();
    const double ours = median(ourTimes), floor = median(decodeTimes), theirs = median(imageMagickTimes);
    std::printf("\n12-megapixel photo (%d x %d, %.1f MiB JPEG) to 1600 x 1200, quality 72, 4:4:4\n", kWidth, kHeight,
                double(f.bytes.size()) / (1024.0 * 1024.0));
    std::printf("  compressPhoto (median)      %8.1f ms\n", ours * 1e3);
    std::printf("  decoding alone (floor)      %8.1f ms\n", floor * 1e3);
    if (f.imageMagick.isEmpty()) {
        std::printf("  ImageMagick: not installed, no comparison\n");
        return;
    }
    std::printf("  ImageMagick convert (median)%8.1f ms\n", theirs * 1e3);
    std::printf("  time ratio (ours in process, no process start / ImageMagick process with its start): %.2f "
                "(target at most 0.50)\n",
                ours / theirs);

    // Peak memory of a process doing only this one job, best of three.
    ChildRun ourRun, theirRun;
    std::vector<double> ourWall, theirWall, ourPeak, theirPeak;
    for (int i = 0; i < 3; ++i) {
        ourRun = runChild(selfArgs(self, f.dir.filePath(QStringLiteral("ours.jpg"))));
        theirRun = runChild(imageMagickArgs(f.dir.filePath(QStringLiteral("magick.jpg"))));
        if (!ourRun.ok || !theirRun.ok) {
            std::printf("  peak memory: a child process failed\n");
            return;
        }
        ourWall.push_back(ourRun.seconds);
        theirWall.push_back(theirRun.seconds);
        ourPeak.push_back(ourRun.peakMiB);
        theirPeak.push_back(theirRun.peakMiB);
    }
    const double ourMem = median(ourPeak), theirMem = median(theirPeak);
    std::printf("  process against process (both with their start): ours %.1f ms, ImageMagick %.1f ms, ratio %.2f\n",
                median(ourWall) * 1e3, median(theirWall) * 1e3, median(ourWall) / median(theirWall));
    std::printf("  peak memory of the process: ours %.1f MiB, ImageMagick %.1f MiB, ratio %.2f (target at most 0.50)\n",
                ourMem, theirMem, ourMem / theirMem);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--compress-once") return compressOnce(argv[2], argv[3]);
    bench_support::startSpawner();  // before the photo and the timings grow this process
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    fixture();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printSummary(argv[0]);
    return 0;
}
