#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTest>

#include <functional>

namespace testing_support {

// Runs the posted calls of the event loop for a few turns, objects deleted
// later included.
inline void drainEvents(int turns = 5) {
    for (int i = 0; i < turns; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Waits (processing events) until `done` holds or `ms` passed.
inline bool waitUntil(const std::function<bool()>& done, int ms = 2000) {
    return QTest::qWaitFor(done, ms);
}

}  // namespace testing_support
