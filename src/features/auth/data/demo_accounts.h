#pragma once

#include <QString>

// The accounts of the in-memory demo. Their passwords are settings: each is
// read from its environment variable when set, otherwise the default below
// applies. The hosted backend never uses them.
namespace demo_accounts {

inline constexpr auto adminEmail = "admin@veltrano.demo";
inline constexpr auto foremanEmail = "jorin@veltrano.demo";
inline constexpr auto workerEmail = "telo@veltrano.demo";

struct Passwords {
    QString admin = QStringLiteral("kelvo584");
    QString foreman = QStringLiteral("tam907");
    QString worker = QStringLiteral("plisen468");

    // VELTRANO_DEMO_ADMIN_PASSWORD, VELTRANO_DEMO_FOREMAN_PASSWORD and
    // VELTRANO_DEMO_WORKER_PASSWORD override the defaults when not empty.
    static Passwords fromEnvironment();
};

}  // namespace demo_accounts
