#pragma once

// Shared by the two start-up programs of startup_bench: ends the event loop
// once `window` has painted its first frame, and writes the process's peak
// resident memory (its own, not a parent's) as "peak_kib N" to stdout.

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace startup {

class QuitAfterFirstFrame : public QObject {
public:
    explicit QuitAfterFirstFrame(QWidget* window) : QObject(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Queued: the frame is painted and flushed before the loop ends.
        if (event->type() == QEvent::Paint && !quitting_) {
            quitting_ = true;
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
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

}  // namespace startup
