#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace async {

// Starts a task that nobody awaits. Whatever it throws is written to the
// developer log under `area` with `what` as the message; it never escapes
// into the event loop.
void spawn(QCoro::Task<void> task, QString what = QStringLiteral("background task failed"),
           QString area = QStringLiteral("async"));

// `task` without its result: awaiting it runs `task` to its end and drops
// what it returns (for callers that want a Task<void>).
template <typename T>
QCoro::Task<void> dropResult(QCoro::Task<T> task) {
    co_await std::move(task);
}

template <typename T>
void spawn(QCoro::Task<T> task, QString what = QStringLiteral("background task failed"),
           QString area = QStringLiteral("async")) {
    spawn(dropResult(std::move(task)), std::move(what), std::move(area));
}

}  // namespace async
