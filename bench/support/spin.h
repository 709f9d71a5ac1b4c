#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

namespace bench_support {

// Runs the event loop until `done` holds; false when `ms` passed first.
inline bool spinUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

}  // namespace bench_support
