/*
 * Builds the exceptions that callers of the backend catch, each with a readable what() text and,
 * for service errors, the parsed parts of the answer. The fromResponse() functions parse an error
 * body, pick its fields by lists of candidate keys and hand them to the constructors, which also
 * keep the raw body. FunctionsError does that parsing in its own constructor, while TransportError
 * has no answer to parse and words its text from a kind and a detail.
 */
#include "backend/errors.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace backend {
namespace {

// An empty message with status 500 and no code gives "service error (status 500)"; message()
// itself stays empty.
std::string describe(int status, const QString& code, const QString& message) {
    QString text = message.isEmpty() ? QStringLiteral("service error") : message;
    text += QStringLiteral(" (status %1").arg(status);
    if (!code.isEmpty()) text += QStringLiteral(", code ") + code;
    text += QLatin1Char(')');
    return text.toStdString();
}

// The order of the keys is their priority. Empty strings, objects and booleans are passed over,
// while a number becomes text: {"code": 404} gives "404".
QString firstText(const QJsonObject& o, std::initializer_list<const char*> keys) {
    for (const char* k : keys) {
        const QJsonValue v = o.value(QLatin1String(k));
        if (v.isString() && !v.toString().isEmpty()) return v.toString();
        if (v.isDouble()) return QString::number(v.toDouble());
    }
    return {};
}

// The cut is at 300 bytes, before decoding, and affects the message alone.
QString shortText(const QByteArray& body) {
    return QString::fromUtf8(body.left(300)).trimmed();
}

}  // namespace

// The base class is built first, so describe() reads code and message before they are moved into
// the members.
ServiceError::ServiceError(int status, QString code, QString message, QJsonValue details, QString hint,
                           QByteArray body)
    : std::runtime_error(describe(status, code, message)),
      status_(status),
      code_(std::move(code)),
      message_(std::move(message)),
      details_(std::move(details)),
      hint_(std::move(hint)),
      body_(std::move(body)) {}

ServiceError ServiceError::fromResponse(int status, const QByteArray& body) {
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject()) return ServiceError(status, {}, shortText(body), {}, {}, body);
    const QJsonObject o = doc.object();
    QString message = firstText(o, {"message", "msg", "error_description", "error"});
    return ServiceError(status, firstText(o, {"code", "error_code", "statusCode"}), message, o.value("details"),
                        o.value("hint").toString(), body);
}

// The auth keys have another priority: {"code": 400, "error_code": "bad_code"} gives "bad_code"
// here, but "400" in ServiceError.
AuthError AuthError::fromResponse(int status, const QByteArray& body) {
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject()) return AuthError(status, {}, shortText(body), {}, {}, body);
    const QJsonObject o = doc.object();
    return AuthError(status, firstText(o, {"error_code", "code"}),
                     firstText(o, {"msg", "message", "error_description", "error"}), o.value("details"),
                     o.value("hint").toString(), body);
}

namespace {
QJsonValue bodyAsJson(const QByteArray& body) {
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &err);
    if (err.error == QJsonParseError::NoError) {
        if (doc.isObject()) return doc.object();
        if (doc.isArray()) return doc.array();
    }
    return QString::fromUtf8(body);
}
// A plain text or array body gets the general message; its content is still found in details().
QString functionMessage(const QJsonValue& details) {
    if (details.isObject()) {
        const QJsonObject o = details.toObject();
        for (const char* k : {"error", "message", "msg"})
            if (o.value(QLatin1String(k)).isString()) return o.value(QLatin1String(k)).toString();
    }
    return QStringLiteral("server function failed");
}
}  // namespace

// The body is used three times in one argument list, whose evaluation order is not fixed, so it is
// copied and not moved.
FunctionsError::FunctionsError(int status, QByteArray body, bool relayError)
    : ServiceError(status, {}, functionMessage(bodyAsJson(body)), bodyAsJson(body), {}, body),
      relayError_(relayError) {}

namespace {
std::string transportText(TransportError::Kind kind, const QString& detail) {
    QString head;
    switch (kind) {
    case TransportError::Kind::refused: head = QStringLiteral("connection refused"); break;
    case TransportError::Kind::unreachable: head = QStringLiteral("connection failed: host unreachable"); break;
    case TransportError::Kind::timedOut: head = QStringLiteral("connection timed out"); break;
    case TransportError::Kind::other: head = QStringLiteral("connection failed"); break;
    }
    if (!detail.isEmpty()) head += QStringLiteral(": ") + detail;
    return head.toStdString();
}
}  // namespace

TransportError::TransportError(Kind kind, const QString& detail)
    : std::runtime_error(transportText(kind, detail)), kind_(kind) {}

}  // namespace backend
