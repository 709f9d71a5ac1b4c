#pragma once

#include <QDateTime>
#include <QString>

#include <exception>
#include <string>

// Why an account operation was refused.
enum class AuthFailure {
    invalidCredentials,
    emailAlreadyUsed,
    unknownEmail,
    invalidCode,
    expiredCode,
    codeDeliveryBlocked,
    codeDeliveryFailed,
    notAllowed,
    offline,
    unknown,
};

QString authFailureName(AuthFailure failure);

// An expected refusal of an account operation. Other errors (database,
// network inside a query) reach callers as they are.
class AuthException : public std::exception {
public:
    explicit AuthException(AuthFailure failure);
    AuthFailure failure() const { return failure_; }
    // "AuthException(<failure name>)".
    QString toString() const;
    const char* what() const noexcept override { return text_.c_str(); }

private:
    AuthFailure failure_;
    std::string text_;
};

// The answer to a code request. The hosted service mails the code and never
// reveals it, so there `code` is empty.
struct SignInCode {
    QString code;
    QDateTime expiresAt;

    // Valid up to and including `expiresAt`.
    bool isExpired(const QDateTime& now = QDateTime::currentDateTime()) const { return now > expiresAt; }
};

// How long a code is valid after it was requested.
inline constexpr int signInCodeValiditySeconds = 300;
