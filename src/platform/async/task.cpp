#include "async/task.h"

#include "log/developer_log.h"

namespace async {
namespace {

QCoro::Task<void> guarded(QCoro::Task<void> task, QString what, QString area) {
    try {
        co_await std::move(task);
    } catch (...) {
        devlog::write(what, area, std::current_exception());
    }
}

}  // namespace

void spawn(QCoro::Task<void> task, QString what, QString area) {
    // The returned task is dropped at once; the coroutine frame lives on
    // until it finishes.
    guarded(std::move(task), std::move(what), std::move(area));
}

}  // namespace async
