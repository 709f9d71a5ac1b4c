#pragma once

#include <QCoro/QCoroTask>
#include <QTest>

#include <exception>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace testing_support {

// Runs a task to its end, processing events meanwhile, and returns its result
// or rethrows its exception. (QCoro::waitFor never returns when the task throws.)
template <typename T>
T runTask(QCoro::Task<T> task, int timeoutMs = 5000) {
    bool done = false;
    std::exception_ptr failure;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    auto wrapper = [](QCoro::Task<T> t, bool& finished, std::exception_ptr& error, auto& out) -> QCoro::Task<void> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(t);
                out.emplace(true);
            } else {
                out.emplace(co_await std::move(t));
            }
        } catch (...) {
            error = std::current_exception();
        }
        finished = true;
    };
    auto running = wrapper(std::move(task), done, failure, result);
    if (!done && !QTest::qWaitFor([&] { return done; }, timeoutMs))
        throw std::runtime_error("task did not finish in time");
    if (failure) std::rethrow_exception(failure);
    if constexpr (!std::is_void_v<T>) return std::move(*result);
}

}  // namespace testing_support
