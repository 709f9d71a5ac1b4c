/*
 * Gives each refusal reason a stable text name and builds the exception that carries the reason to
 * callers.
 */
#include "features/auth/domain/auth_failure.h"

QString authFailureName(AuthFailure failure) {
    switch (failure) {
    case AuthFailure::invalidCredentials: return QStringLiteral("invalidCredentials");
    case AuthFailure::emailAlreadyUsed: return QStringLiteral("emailAlreadyUsed");
    case AuthFailure::unknownEmail: return QStringLiteral("unknownEmail");
    case AuthFailure::invalidCode: return QStringLiteral("invalidCode");
    case AuthFailure::expiredCode: return QStringLiteral("expiredCode");
    case AuthFailure::codeDeliveryBlocked: return QStringLiteral("codeDeliveryBlocked");
    case AuthFailure::codeDeliveryFailed: return QStringLiteral("codeDeliveryFailed");
    case AuthFailure::notAllowed: return QStringLiteral("notAllowed");
    case AuthFailure::offline: return QStringLiteral("offline");
    // Leaves the switch for the shared return below, so a value outside the enum also reads
    // "unknown".
    case AuthFailure::unknown: break;
    }
    return QStringLiteral("unknown");
}

// The text is built once and kept as a std::string, so what() can return a pointer into it without
// allocating. The offline failure gives "AuthException(offline)".
AuthException::AuthException(AuthFailure failure)
    : failure_(failure), text_(QStringLiteral("AuthException(%1)").arg(authFailureName(failure)).toStdString()) {}

QString AuthException::toString() const { return QString::fromStdString(text_); }
