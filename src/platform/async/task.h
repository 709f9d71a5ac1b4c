#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace async {

// Starts a task that nobody awaits. Whatever it throws is written to the
// developer log under `area` with `what` as the message; it never escapes
// into the event loop.
void spawn(QCoro::Task<void> task, QString what = QStringLiteral("background task failed"),
           QString area = QStringLiteral("async"));

template <typename T>
void spawn(QCoro::Task<T> task, QString what = QStringLiteral("background task failed"),
           QString area = QStringLiteral("async")) {
    spawn([](QCoro::Task<T> t) -> QCoro::Task<void> { co_await std::move(t); }(std::move(task)),
          std::move(what), std::move(area));
}

}  // namespace async
