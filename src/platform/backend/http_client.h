#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>

class QNetworkAccessManager;

namespace backend {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

struct HttpRequest {
    QByteArray method = "GET";
    QUrl url;
    HeaderList headers;
    QByteArray body;
    // The largest answer body taken; 0 for no bound. A larger answer fails
    // with ResponseTooLargeError, cut off as soon as its size shows.
    qint64 maxResponseBytes = 0;

    QByteArray header(const QByteArray& name) const;  // case-insensitive; empty when absent
    void setHeader(const QByteArray& name, const QByteArray& value);
};

struct HttpResponse {
    int status = 0;
    HeaderList headers;  // names lower-cased
    QByteArray body;

    QByteArray header(const QByteArray& name) const;
    bool ok() const { return status >= 200 && status <= 299; }
};

// Sends HTTP requests. An answer with any status is a response; only a
// request that gets no answer fails, with TransportError.
class HttpClient {
public:
    virtual ~HttpClient() = default;
    virtual QCoro::Task<HttpResponse> send(HttpRequest request) = 0;
};

// The real client over one QNetworkAccessManager.
class NetworkHttpClient final : public HttpClient {
public:
    explicit NetworkHttpClient(std::chrono::milliseconds timeout = std::chrono::seconds(30));
    ~NetworkHttpClient() override;
    QCoro::Task<HttpResponse> send(HttpRequest request) override;

private:
    std::unique_ptr<QNetworkAccessManager> manager_;
    std::chrono::milliseconds timeout_;
};

}  // namespace backend
