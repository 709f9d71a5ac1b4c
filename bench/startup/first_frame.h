#pragma once

// Shared by the start-up programs of startup_bench: ends the event loop
// once `window` has painted its first frame, and writes the process's peak
// resident memory (its own, not a parent's) as "peak_kib N" to stdout.
// Along the way each program writes when it reached each step ("mark NAME N",
// N in nanoseconds of CLOCK_MONOTONIC, the clock of the benchmark's own
// steady_clock), so the benchmark can say where the time went.

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <ctime>

namespace startup {

// "main", "application" (QApplication made), "shown" (the window shown),
// "paint" (the window's first paint begins), "frame" (that frame is done).
inline void mark(const char* step) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::printf("mark %s %lld\n", step, static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
}

class QuitAfterFirstFrame : public QObject {
public:
    explicit QuitAfterFirstFrame(QWidget* window) : QObject(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Queued: the frame is painted and flushed before the loop ends.
        if (event->type() == QEvent::Paint && !quitting_) {
            quitting_ = true;
            mark("paint");
            QTimer::singleShot(0, qApp, [] {
                mark("frame");
                QCoreApplication::quit();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool quitting_ = false;
};

// VmHWM of /proc/self/status in KiB; 0 where there is none.
inline long peakKib() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

inline void reportPeak() {
    std::printf("peak_kib %ld\n", peakKib());
    std::fflush(stdout);
}

// Shows `window` where it is not shown yet, runs the event loop until its
// first frame is done and writes the process's peak; the loop's exit code.
inline int runUntilFirstFrame(QWidget* window) {
    new QuitAfterFirstFrame(window);
    if (!window->isVisible()) window->show();
    mark("shown");
    const int code = QCoreApplication::exec();
    reportPeak();
    return code;
}

}  // namespace startup
