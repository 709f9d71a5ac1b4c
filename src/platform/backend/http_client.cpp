/*
 * Sends a request through Qt's network manager and turns the finished reply into an HttpResponse
 * or an exception. send() copies the headers, starts the transfer, suspends until it finishes, and
 * then tells apart a dropped reply, an oversized answer, a missing HTTP status and a real answer.
 * The size bound is checked both during the transfer and when the body is read. Header lookups of
 * requests and responses share one case-insensitive search.
 */
#include "backend/http_client.h"

#include "backend/errors.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <QCoro/QCoroNetworkReply>

namespace backend {

namespace {
QByteArray findHeader(const HeaderList& headers, const QByteArray& name) {
    for (const auto& [k, v] : headers)
        if (k.compare(name, Qt::CaseInsensitive) == 0) return v;
    return {};
}
}  // namespace

QByteArray HttpRequest::header(const QByteArray& name) const { return findHeader(headers, name); }

// Replaces the value of the first matching name and keeps its stored spelling, so setting "Range"
// again does not send two of them.
void HttpRequest::setHeader(const QByteArray& name, const QByteArray& value) {
    for (auto& [k, v] : headers)
        if (k.compare(name, Qt::CaseInsensitive) == 0) {
            v = value;
            return;
        }
    headers.append({name, value});
}

QByteArray HttpResponse::header(const QByteArray& name) const { return findHeader(headers, name); }

NetworkHttpClient::NetworkHttpClient(std::chrono::milliseconds timeout)
    : manager_(std::make_unique<QNetworkAccessManager>()), timeout_(timeout) {}

NetworkHttpClient::~NetworkHttpClient() = default;

QCoro::Task<HttpResponse> NetworkHttpClient::send(HttpRequest request) {
    QNetworkRequest req(request.url);
    for (const auto& [name, value] : request.headers) req.setRawHeader(name, value);
    // Qt counts this time from the last progress, so a long transfer that keeps moving is not cut
    // off.
    req.setTransferTimeout(static_cast<int>(timeout_.count()));
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);

    QNetworkReply* raw = request.method == "GET" ? manager_->get(req)
                                                 : manager_->sendCustomRequest(req, request.method, request.body);
    // The manager owns its replies: when it goes first, so does the reply.
    QPointer<QNetworkReply> reply(raw);
    // Runs on every way out, exceptions included. deleteLater() is needed because the coroutine
    // may be resumed from inside a signal of the reply.
    struct Release {
        QPointer<QNetworkReply>& r;
        ~Release() {
            if (r) r->deleteLater();
        }
    } release{reply};
    auto tooLarge = std::make_shared<bool>(false);
    if (const qint64 limit = request.maxResponseBytes; limit > 0)
        QObject::connect(raw, &QNetworkReply::downloadProgress, raw, [raw, tooLarge, limit](qint64 received, qint64 total) {
            // An unknown total is -1 and passes. With a limit of 1000, a total of 2500 stops at
            // once; without a total, the 1001st byte does.
            if (*tooLarge || (received <= limit && total <= limit)) return;
            *tooLarge = true;
            raw->abort();
        });
    co_await raw;
    if (!reply) throw TransportError(TransportError::Kind::other, QStringLiteral("request dropped"));
    // Must come before the status checks: the abort would otherwise look like a timeout or a
    // usable answer.
    if (*tooLarge) throw ResponseTooLargeError(request.maxResponseBytes);

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        using Kind = TransportError::Kind;
        Kind kind = Kind::other;
        switch (reply->error()) {
        case QNetworkReply::ConnectionRefusedError: kind = Kind::refused; break;
        case QNetworkReply::HostNotFoundError:
        case QNetworkReply::NetworkSessionFailedError:
        case QNetworkReply::TemporaryNetworkFailureError: kind = Kind::unreachable; break;
        case QNetworkReply::TimeoutError:
        // The transfer timeout also ends as a cancelled operation; the abort for size has been
        // dealt with above.
        case QNetworkReply::OperationCanceledError: kind = Kind::timedOut; break;
        default: break;
        }
        throw TransportError(kind, reply->errorString());
    }
    HttpResponse response;
    response.status = status.toInt();
    for (const auto& [name, value] : reply->rawHeaderPairs()) response.headers.append({name.toLower(), value});
    if (request.maxResponseBytes > 0) {
        // One extra byte shows an overrun: with a limit of 1000, a body of 1000 bytes passes and
        // 1001 fails.
        response.body = reply->read(request.maxResponseBytes + 1);
        if (response.body.size() > request.maxResponseBytes) throw ResponseTooLargeError(request.maxResponseBytes);
    } else {
        response.body = reply->readAll();
    }
    co_return response;
}

}  // namespace backend
