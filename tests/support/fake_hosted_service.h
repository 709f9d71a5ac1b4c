#pragma once

// The fake hosted service: an HTTP/1.1 and websocket server on 127.0.0.1
// (a free port) that stands in for the hosted backend in tests.
//
// Point a client at it:
//   testing_support::FakeHostedService service;
//   auto client = backend::SupabaseClient::create(service.url(), service.key(), {...});
//
// Answers: register handlers by method and path. A path ending in "*" matches
// every path with that prefix; the method "*" matches every method. The
// handler registered last wins. Unmatched requests get 404 with an error body.
//   service.on("GET", "/rest/v1/sites", FakeReply::json(QJsonArray{...}));
//   service.on("POST", "/rest/v1/rpc/*", [](const RecordedRequest& r) {
//       return FakeReply::json(r.json().toObject().value("x")); });
//   service.on("POST", "/auth/v1/token", FakeReply::error(400, "invalid_credentials",
//                                                         "Invalid login credentials"));
// Like the real service, a 2xx array answer to a request that asks for one
// object (Accept: application/vnd.pgrst.object+json) becomes that object
// when it holds exactly one row, else 406 with code "PGRST116".
//
// Like the service, a read of rows (GET /rest/v1/<table>) answers at most
// maxRows() rows (1,000 unless set) from the handler's array, starting where
// its "Range: <from>-<to>" header asks, and says which ones in
// "Content-Range: <from>-<to>/*" ("*/*" when none).
// Like the service, an update or delete (PATCH, DELETE under /rest/v1)
// answers 204 without rows unless it asked for them (Prefer:
// return=representation): the handler answers the changed rows, and an
// empty array is a change of no row.
// Like the service, `*` in a like/ilike pattern reads as `%`:
// matchesLike(pattern, text) is the service's test, for handlers to filter with.
//
// Requests: every HTTP request is recorded (method, path, decoded query
// parameters in order, headers with lower-cased names, body):
//   service.requests("POST", "/rest/v1/entries")   // or requests() for all
//   r.param("select"), r.header("prefer"), r.json()
//
// Realtime (/realtime/v1/websocket): joins are answered "ok" with one id per
// postgres-changes binding, heartbeats are answered (setAnswerHeartbeats(false)
// stops that), every frame received is kept in frames(). pushChange(table)
// sends a change event to every channel bound to that table; dropSockets()
// cuts every websocket as a network failure would; setRefuseSockets(true)
// makes new websocket connections fail.
#include "backend/http_client.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>

namespace testing_support {

struct RecordedRequest {
    QByteArray method;
    QString path;
    QList<QPair<QString, QString>> query;  // decoded, in order
    QMap<QByteArray, QByteArray> headers;  // lower-cased names
    QByteArray body;

    QString param(const QString& key) const;              // first value; empty when absent
    QStringList params(const QString& key) const;         // every value
    QByteArray header(const QByteArray& name) const;      // any case
    QJsonValue json() const;                              // the body as JSON (null when not JSON)
};

struct FakeReply {
    int status = 200;
    QByteArray body;
    backend::HeaderList headers;

    static FakeReply json(const QJsonValue& value, int status = 200);
    // The service's error body {code, message, details, hint}.
    static FakeReply error(int status, const QString& code, const QString& message,
                           const QJsonValue& details = QJsonValue::Null, const QJsonValue& hint = QJsonValue::Null);
    static FakeReply empty(int status = 204);
    static FakeReply text(const QByteArray& body, int status = 200, const QByteArray& contentType = "text/plain");
};

class FakeHostedService {
public:
    using Handler = std::function<FakeReply(const RecordedRequest&)>;

    FakeHostedService();
    ~FakeHostedService();
    FakeHostedService(const FakeHostedService&) = delete;
    FakeHostedService& operator=(const FakeHostedService&) = delete;

    QString url() const;  // "http://127.0.0.1:<port>"
    // A key of the publishable form.
    static QString key() { return QStringLiteral("sb_publishable_TestKey0123456789abcdefghijklmn"); }

    void on(const QByteArray& method, const QString& path, Handler handler);
    void on(const QByteArray& method, const QString& path, FakeReply reply);

    // The most rows one read answers.
    void setMaxRows(int rows);
    int maxRows() const;
    // Whether a like (or, with ignoreCase, an ilike) pattern of a filter
    // matches the text as the service decides it: `*` and `%` match any
    // run of characters, `_` any one character, `\` escapes the next one.
    static bool matchesLike(const QString& pattern, const QString& text, bool ignoreCase);

    QList<RecordedRequest> requests() const;
    QList<RecordedRequest> requests(const QByteArray& method, const QString& path) const;  // same matching as on()
    int count(const QByteArray& method, const QString& path) const { return requests(method, path).size(); }
    void clearRequests();

    // Realtime.
    QList<QJsonObject> frames(const QString& event = {}) const;  // received, optionally of one event
    int socketsOpened() const;                                   // connections accepted so far
    int openSockets() const;
    QList<QString> socketUrls() const;                           // path and query of each upgrade
    // The channels joined now: topic -> tables of its bindings.
    QMap<QString, QStringList> joinedChannels() const;
    void pushChange(const QString& table, const QString& type = QStringLiteral("INSERT"),
                    const QJsonObject& record = {});
    void dropSockets();
    // Sends phx_error to every joined channel with this topic (the server
    // lost the channel; the socket stays open) and forgets the join.
    void failChannel(const QString& topic);
    // While set, joins are answered with status "error".
    void setRefuseJoins(bool refuse);
    void setAnswerHeartbeats(bool answer);
    // While set, websocket upgrades are cut off before the handshake.
    void setRefuseSockets(bool refuse);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace testing_support
