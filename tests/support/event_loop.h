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

// Waits (processing events) until `done` holds or `ms` passed. The default is generous: it only
// bounds a failing wait, and a loaded machine or a sanitizer build can take seconds for a page.
inline bool waitUntil(const std::function<bool()>& done, int ms = 10000) {
    return QTest::qWaitFor(done, ms);
}

}  // namespace testing_support
