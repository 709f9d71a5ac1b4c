#pragma once

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace testing_support {

// Runs the event loop until `task` finishes and returns its value or
// rethrows its exception. Use it instead of QCoro::waitFor, which (QCoro
// 0.8) never returns when the task throws.
template <typename T>
T await(QCoro::Task<T> task) {
    std::exception_ptr error;
    if constexpr (std::is_void_v<T>) {
        auto wrap = [](QCoro::Task<T> t, std::exception_ptr& err) -> QCoro::Task<void> {
            try {
                co_await std::move(t);
            } catch (...) {
                err = std::current_exception();
            }
        };
        QCoro::waitFor(wrap(std::move(task), error));
        if (error) std::rethrow_exception(error);
    } else {
        std::optional<T> value;
        auto wrap = [](QCoro::Task<T> t, std::exception_ptr& err, std::optional<T>& out) -> QCoro::Task<void> {
            try {
                out.emplace(co_await std::move(t));
            } catch (...) {
                err = std::current_exception();
            }
        };
        QCoro::waitFor(wrap(std::move(task), error, value));
        if (error) std::rethrow_exception(error);
        return std::move(*value);
    }
}

}  // namespace testing_support
