#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include <stdexcept>
#include <string>

namespace backend {

// The service answered, but with an error status. Carries what the
// service said: HTTP status, its error code, message, details and hint.
class ServiceError : public std::runtime_error {
public:
    ServiceError(int status, QString code, QString message, QJsonValue details = {}, QString hint = {},
                 QByteArray body = {});

    int status() const { return status_; }
    const QString& code() const { return code_; }
    const QString& message() const { return message_; }
    const QJsonValue& details() const { return details_; }
    const QString& hint() const { return hint_; }
    // The raw answer body.
    const QByteArray& body() const { return body_; }

    // Reads the error body of a REST or storage answer ({code, message,
    // details, hint}); a body that is not such an object still gives an error.
    static ServiceError fromResponse(int status, const QByteArray& body);

private:
    int status_;
    QString code_;
    QString message_;
    QJsonValue details_;
    QString hint_;
    QByteArray body_;
};

// An error answer of the auth interface (wrong password, bad code, ...).
class AuthError : public ServiceError {
public:
    using ServiceError::ServiceError;
    static AuthError fromResponse(int status, const QByteArray& body);
};

// A server function answered with a status outside 200..299. details()
// holds the answer body as JSON when it is JSON, else as text.
class FunctionsError : public ServiceError {
public:
    FunctionsError(int status, QByteArray body, bool relayError);
    // The relay in front of the function failed, not the function itself.
    bool relayError() const { return relayError_; }

private:
    bool relayError_;
};

// No answer came: refused, unreachable, timed out, cut off. Its message
// always names the connection ("connection refused", ...).
class TransportError : public std::runtime_error {
public:
    enum class Kind { refused, unreachable, timedOut, other };
    TransportError(Kind kind, const QString& detail);
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

// The answer was larger than the request allowed (HttpRequest::maxResponseBytes);
// it was cut off unread.
class ResponseTooLargeError : public std::runtime_error {
public:
    explicit ResponseTooLargeError(qint64 limit)
        : std::runtime_error("the answer is larger than " + std::to_string(limit) + " bytes"), limit_(limit) {}
    qint64 limit() const { return limit_; }

private:
    qint64 limit_;
};

}  // namespace backend
