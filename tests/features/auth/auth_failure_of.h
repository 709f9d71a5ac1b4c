#pragma once

#include "features/auth/domain/auth_failure.h"
#include "support/await.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace testing_support {

// The failure kind an account operation ends with, or none when it succeeds.
template <typename T>
std::optional<AuthFailure> failureOf(QCoro::Task<T> task) {
    try {
        await(std::move(task));
    } catch (const AuthException& e) {
        return e.failure();
    }
    return std::nullopt;
}

}  // namespace testing_support
