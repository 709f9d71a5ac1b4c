/*
 * Serves HTTP and websockets on one loopback port inside the test process, so that a client can
 * run against scripted replies. A new connection is peeked at first: an upgrade request is handed
 * to the websocket server, anything else is parsed, recorded and answered by the newest matching
 * handler, and the reply is then cut to a page or a single object where the request calls for it.
 * The websocket side remembers which tables each joined channel asked for, and pushed changes are
 * addressed from that list. Everything runs through signals on the event loop, so a client gets no
 * answer while the test blocks that loop.
 */
#include "support/fake_hosted_service.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QWebSocket>
#include <QWebSocketServer>

namespace testing_support {

namespace {

bool pathMatches(const QString& pattern, const QString& path) {
    if (pattern.endsWith(QLatin1Char('*'))) return path.startsWith(pattern.chopped(1));
    return pattern == path;
}

bool methodMatches(const QByteArray& pattern, const QByteArray& method) { return pattern == "*" || pattern == method; }

QByteArray reason(int status) {
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 406: return "Not Acceptable";
    case 409: return "Conflict";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

QByteArray compact(const QJsonValue& v) {
    // QJsonDocument holds only objects and arrays: wrap and strip.
    const QByteArray wrapped = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

}  // namespace

// Gives the first value of a repeated key. A missing key and a key without a value both give an
// empty string.
QString RecordedRequest::param(const QString& key) const {
    for (const auto& [k, v] : query)
        if (k == key) return v;
    return {};
}

// Keeps every value of a repeated key in request order, for queries that put several conditions on
// one column.
QStringList RecordedRequest::params(const QString& key) const {
    QStringList out;
    for (const auto& [k, v] : query)
        if (k == key) out.append(v);
    return out;
}

// Names are stored in lower case when the request is parsed, so the lookup has to lower its
// argument too.
QByteArray RecordedRequest::header(const QByteArray& name) const { return headers.value(name.toLower()); }

// The brackets let a bare value such as 5 parse as well as an object. An empty body becomes an
// empty array and gives null, as does a body that is not valid JSON.
QJsonValue RecordedRequest::json() const {
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson("[" + body + "]", &err);
    if (err.error != QJsonParseError::NoError || doc.array().isEmpty()) return QJsonValue::Null;
    return doc.array().first();
}

FakeReply FakeReply::json(const QJsonValue& value, int status) {
    return FakeReply{status, compact(value), {{"content-type", "application/json; charset=utf-8"}}};
}

FakeReply FakeReply::error(int status, const QString& code, const QString& message, const QJsonValue& details,
                           const QJsonValue& hint) {
    return json(QJsonObject{{"code", code}, {"message", message}, {"details", details}, {"hint", hint}}, status);
}

FakeReply FakeReply::empty(int status) { return FakeReply{status, {}, {}}; }

FakeReply FakeReply::text(const QByteArray& body, int status, const QByteArray& contentType) {
    return FakeReply{status, body, {{"content-type", contentType}}};
}

struct FakeHostedService::Impl {
    struct Route {
        QByteArray method;
        QString path;
        Handler handler;
    };
    // One joined topic on one socket. `joinRef` is kept so that a later channel error can name the
    // join it belongs to, and `socket` turns null once the websocket is deleted.
    struct Channel {
        QPointer<QWebSocket> socket;
        QString topic;
        QString joinRef;
        QList<QPair<QString, int>> bindings;  // table, id
    };

    QTcpServer server;
    // Never listens itself: it gets its connections from `onReadable`, which is how both protocols
    // share one port.
    QWebSocketServer sockets{QStringLiteral("fake-realtime"), QWebSocketServer::NonSecureMode};
    QList<Route> routes;
    QList<RecordedRequest> recorded;
    QList<QJsonObject> frames;
    QList<QPointer<QWebSocket>> open;
    QList<QString> socketUrls;
    QList<Channel> channels;
    // Bytes received but not yet parsed. Having an entry also marks a connection as plain HTTP, so
    // it is not checked for an upgrade again.
    QMap<QTcpSocket*, QByteArray> buffers;
    int opened = 0;
    // Counts on across all channels and sockets, so no two bindings of one service share an id.
    int nextBindingId = 1000;
    bool answerHeartbeats = true;
    bool refuseSockets = false;
    bool refuseJoins = false;
    int maxRows = 1000;

    // The connections are children of `server`, which outlives the other
    // members: cut their handlers first, or a connection closed while the
    // server goes away would touch `buffers` after it is gone.
    ~Impl() {
        for (QTcpSocket* socket : server.findChildren<QTcpSocket*>()) socket->disconnect();
    }

    void accept() {
        // One signal may stand for several waiting connections, so take them all.
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { onReadable(socket); });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
                // The key is a bare pointer. If it stayed, a new connection at the same address
                // would look already checked and its upgrade request would be parsed as HTTP.
                buffers.remove(socket);
                socket->deleteLater();
            });
        }
    }

    void onReadable(QTcpSocket* socket) {
        if (!buffers.contains(socket)) {
            // A connection's first request may be a websocket upgrade: look
            // without consuming, so that the websocket server reads it.
            const QByteArray head = socket->peek(64 * 1024);
            const int end = head.indexOf("\r\n\r\n");
            // The headers are not complete yet. Nothing was consumed, so the next readyRead sees
            // them again from the start.
            if (end < 0) return;
            if (head.left(end).toLower().contains("upgrade: websocket")) {
                const QList<QByteArray> first = head.left(head.indexOf("\r\n")).split(' ');
                // Noted before a possible refusal, so refused attempts appear in `socketUrls`
                // although `socketsOpened` does not count them.
                socketUrls.append(QString::fromUtf8(first.value(1)));
                if (refuseSockets) {
                    socket->abort();
                    return;
                }
                // Both handlers must go before the hand-over, or this parser would take the
                // websocket's bytes and the socket would be deleted here on closing.
                socket->disconnect();
                sockets.handleConnection(socket);
                return;
            }
            buffers.insert(socket, {});
        }
        QByteArray& buf = buffers[socket];
        buf += socket->readAll();
        // One read may bring several requests or only part of one. The loop answers all that are
        // complete and leaves the rest in the buffer.
        for (;;) {
            const int end = buf.indexOf("\r\n\r\n");
            if (end < 0) return;
            RecordedRequest req;
            const QList<QByteArray> lines = buf.left(end).split('\n');
            const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
            req.method = start.value(0);
            const QByteArray target = start.value(1);
            const int q = target.indexOf('?');
            // The target is split before it is decoded, so an encoded question mark, ampersand or
            // equals sign stays part of its value.
            req.path = QUrl::fromPercentEncoding(q < 0 ? target : target.left(q));
            if (q >= 0) {
                for (const QByteArray& pair : target.mid(q + 1).split('&')) {
                    if (pair.isEmpty()) continue;
                    // Only the first equals sign separates: "a=b=c" gives the key "a" and the
                    // value "b=c".
                    const int eq = pair.indexOf('=');
                    req.query.append({QUrl::fromPercentEncoding(eq < 0 ? pair : pair.left(eq)),
                                      eq < 0 ? QString() : QUrl::fromPercentEncoding(pair.mid(eq + 1))});
                }
            }
            for (int i = 1; i < lines.size(); ++i) {
                const QByteArray line = lines[i].trimmed();
                const int colon = line.indexOf(':');
                // The first colon ends the name, so a value such as a host with a port keeps its
                // own colon. Lines without a name are skipped.
                if (colon > 0) req.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
            }
            const int length = req.headers.value("content-length", "0").toInt();
            // The 4 is the blank line's own length. With `end` at 100 and a body of 20 bytes, 124
            // bytes are needed. Until they are there nothing is removed, and the headers are
            // parsed again on the next read.
            if (buf.size() < end + 4 + length) return;
            req.body = buf.mid(end + 4, length);
            buf.remove(0, end + 4 + length);
            // Recorded before the handler runs, so a handler that asks for the requests finds its
            // own among them.
            recorded.append(req);
            respond(socket, answer(req));
        }
    }

    // The order of the steps counts: the handler's full list is cut to a page first, and the
    // single-object rule then looks at the rows that are left.
    FakeReply answer(const RecordedRequest& req) {
        FakeReply reply = FakeReply::error(404, QStringLiteral("PGRST205"),
                                           QStringLiteral("no handler for %1 %2").arg(QString::fromLatin1(req.method), req.path));
        // Searched from the newest route back, so a test can replace a default handler by
        // registering another for the same path.
        for (auto it = routes.crbegin(); it != routes.crend(); ++it) {
            if (!methodMatches(it->method, req.method) || !pathMatches(it->path, req.path)) continue;
            reply = it->handler(req);
            break;
        }
        // Updates and deletes answer no rows unless asked for them, so a
        // change of no row looks like any other.
        if ((req.method == "PATCH" || req.method == "DELETE") && req.path.startsWith(QLatin1String("/rest/v1/")) &&
            !req.header("prefer").contains("return=representation") && reply.status >= 200 && reply.status < 300)
            reply = FakeReply::empty(204);
        // Calls under "/rest/v1/rpc/" and failed replies pass through uncut, as does any method
        // other than GET.
        if (req.method == "GET" && req.path.startsWith(QLatin1String("/rest/v1/")) &&
            !req.path.startsWith(QLatin1String("/rest/v1/rpc/")) && reply.status >= 200 && reply.status < 300)
            reply = page(req, reply);
        if (req.header("accept").contains("application/vnd.pgrst.object+json") && reply.status >= 200 &&
            reply.status < 300) {
            const QJsonDocument doc = QJsonDocument::fromJson(reply.body);
            if (doc.isArray()) {
                const QJsonArray rows = doc.array();
                // A list of exactly one row is unwrapped, so [{"id":1}] becomes {"id":1}; none or
                // several give 406. A body that is already an object is left alone. The rebuilt
                // reply also drops the headers that paging added.
                if (rows.size() == 1)
                    reply = FakeReply::json(rows.first(), reply.status);
                else
                    reply = FakeReply::error(406, QStringLiteral("PGRST116"),
                                             QStringLiteral("JSON object requested, multiple (or no) rows returned"),
                                             QStringLiteral("The result contains %1 rows").arg(rows.size()));
            }
        }
        return reply;
    }

    // The rows of a read that one answer holds: from the start of the
    // requested range, at most up to its end and never more than maxRows.
    FakeReply page(const RecordedRequest& req, FakeReply reply) const {
        const QJsonDocument doc = QJsonDocument::fromJson(reply.body);
        if (!doc.isArray()) return reply;
        const QJsonArray all = doc.array();
        qsizetype from = 0;
        // `to` is inclusive, so an empty list starts out with -1 and the loop below adds nothing.
        qsizetype to = all.size() - 1;
        const QByteArray range = req.header("range");
        if (!range.isEmpty()) {
            const QList<QByteArray> ends = range.split('-');
            // "10-19" asks for the rows 10 to 19, and "10-" leaves the end at the last row. Rows
            // count from zero.
            from = ends.value(0).toLongLong();
            if (!ends.value(1).isEmpty()) to = std::min(to, qsizetype(ends.value(1).toLongLong()));
        }
        // The cap counts from the start of the range: with `maxRows` 5 and `from` 10 the last row
        // is 14, however far the request reaches.
        to = std::min(to, from + maxRows - 1);
        QJsonArray rows;
        for (qsizetype i = from; i <= to && i < all.size(); ++i) rows.append(all[i]);
        FakeReply out = FakeReply::json(rows, reply.status);
        // `json` has already set a content type, so copying the handler's would send it twice.
        for (const auto& h : reply.headers)
            if (h.first.toLower() != "content-type") out.headers.append(h);
        out.headers.append({"content-range", rows.isEmpty() ? QByteArray("*/*")
                                                            : QByteArray::number(from) + '-' +
                                                                  QByteArray::number(from + rows.size() - 1) + "/*"});
        return out;
    }

    // The connection stays open after a reply, so Content-Length is what tells the client where
    // the body ends.
    static void respond(QTcpSocket* socket, const FakeReply& reply) {
        QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reason(reply.status) + "\r\n";
        for (const auto& [k, v] : reply.headers) out += k + ": " + v + "\r\n";
        out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
        out += "Connection: keep-alive\r\n\r\n";
        out += reply.body;
        socket->write(out);
    }

    void onSocket() {
        while (QWebSocket* ws = sockets.nextPendingConnection()) {
            // `opened` only grows, while `open` shrinks when a socket closes; comparing the two
            // shows a reconnect.
            ++opened;
            open.append(ws);
            QObject::connect(ws, &QWebSocket::textMessageReceived, ws,
                             [this, ws](const QString& text) { onFrame(ws, text); });
            QObject::connect(ws, &QWebSocket::disconnected, ws, [this, ws] {
                open.removeAll(ws);
                // Channels end with their socket, so a client that reconnects has to join again
                // before it gets changes.
                channels.removeIf([ws](const Channel& c) { return c.socket == ws; });
                ws->deleteLater();
            });
        }
    }

    static void send(QWebSocket* ws, const QString& topic, const QString& event, const QJsonObject& payload,
                     const QJsonValue& ref, const QJsonValue& joinRef) {
        const QJsonObject frame{{"topic", topic}, {"event", event}, {"payload", payload}, {"ref", ref},
                                {"join_ref", joinRef}};
        ws->sendTextMessage(QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact)));
    }

    void onFrame(QWebSocket* ws, const QString& text) {
        const QJsonObject frame = QJsonDocument::fromJson(text.toUtf8()).object();
        // Recorded before anything is decided, so refused joins and unanswered heartbeats can be
        // checked too. Text that is no JSON object is kept as an empty object.
        frames.append(frame);
        const QString topic = frame.value("topic").toString();
        const QString event = frame.value("event").toString();
        const QJsonValue ref = frame.value("ref");
        const QJsonValue joinRef = frame.value("join_ref");
        if (topic == QLatin1String("phoenix") && event == QLatin1String("heartbeat")) {
            // With answers switched off the heartbeat gets silence rather than an error, which
            // leaves it to the client to notice a dead connection.
            if (answerHeartbeats)
                send(ws, topic, QStringLiteral("phx_reply"), {{"status", "ok"}, {"response", QJsonObject()}}, ref,
                     QJsonValue::Null);
        } else if (event == QLatin1String("phx_join") && refuseJoins) {
            // Has to come before the accepting branch, which tests for the same event. No channel
            // is stored, so a refused topic gets no changes.
            send(ws, topic, QStringLiteral("phx_reply"),
                 {{"status", "error"}, {"response", QJsonObject{{"reason", "join refused"}}}}, ref, joinRef);
        } else if (event == QLatin1String("phx_join")) {
            Channel channel{ws, topic, joinRef.toString(), {}};
            QJsonArray answered;
            const QJsonArray wanted =
                frame.value("payload").toObject().value("config").toObject().value("postgres_changes").toArray();
            // Each wanted binding is sent back unchanged apart from its new id, in the order
            // asked. Pushed changes later carry these ids, which lets the client tell which
            // binding they belong to.
            for (const auto& b : wanted) {
                QJsonObject o = b.toObject();
                const int id = nextBindingId++;
                o.insert("id", id);
                answered.append(o);
                channel.bindings.append({o.value("table").toString(), id});
            }
            // A second join of a topic on the same socket replaces the first. Otherwise one pushed
            // change would be sent twice.
            channels.removeIf([&](const Channel& c) { return c.socket == ws && c.topic == topic; });
            channels.append(channel);
            send(ws, topic, QStringLiteral("phx_reply"),
                 {{"status", "ok"}, {"response", QJsonObject{{"postgres_changes", answered}}}}, ref, joinRef);
        } else if (event == QLatin1String("phx_leave")) {
            channels.removeIf([&](const Channel& c) { return c.socket == ws && c.topic == topic; });
            send(ws, topic, QStringLiteral("phx_reply"), {{"status", "ok"}, {"response", QJsonObject()}}, ref, joinRef);
        }
    }
};

FakeHostedService::FakeHostedService() : d(std::make_unique<Impl>()) {
    QObject::connect(&d->server, &QTcpServer::newConnection, [this] { d->accept(); });
    QObject::connect(&d->sockets, &QWebSocketServer::newConnection, [this] { d->onSocket(); });
    // Port 0 lets the system choose a free port, so services can run side by side. Listening
    // happens here, so `url` is valid as soon as the object exists.
    if (!d->server.listen(QHostAddress::LocalHost, 0)) qFatal("fake hosted service: cannot listen");
}

FakeHostedService::~FakeHostedService() {
    // Connections still open are children of the server and die after the
    // other members: their signals must no longer reach those members.
    for (QTcpSocket* socket : d->server.findChildren<QTcpSocket*>()) {
        socket->disconnect();
        socket->abort();
    }
    for (const auto& ws : d->open)
        if (ws) {
            // Disconnecting comes first because `abort` can emit `disconnected`, and that handler
            // would remove entries from `open` while this loop walks it.
            ws->disconnect();
            ws->abort();
        }
    d->server.close();
}

QString FakeHostedService::url() const { return QStringLiteral("http://127.0.0.1:%1").arg(d->server.serverPort()); }

// Routes are only ever added. A later one hides an earlier one for the requests both match.
void FakeHostedService::on(const QByteArray& method, const QString& path, Handler handler) {
    d->routes.append({method, path, std::move(handler)});
}

// The reply is captured by value, so every matching request gets the same one.
void FakeHostedService::on(const QByteArray& method, const QString& path, FakeReply reply) {
    on(method, path, [reply](const RecordedRequest&) { return reply; });
}

void FakeHostedService::setMaxRows(int rows) { d->maxRows = rows; }
int FakeHostedService::maxRows() const { return d->maxRows; }

// Translates the pattern into a regular expression character by character: a percent sign stands
// for any run of characters and an underscore for exactly one.
bool FakeHostedService::matchesLike(const QString& pattern, const QString& text, bool ignoreCase) {
    // The service turns every `*` into `%` before the database reads the
    // pattern, escaped or not.
    QString p = pattern;
    p.replace(QLatin1Char('*'), QLatin1Char('%'));
    QString rx;
    for (qsizetype i = 0; i < p.size(); ++i) {
        const QChar c = p[i];
        // A backslash makes the next character literal, so "50\%" matches only "50%". One at the
        // very end has nothing to escape and matches itself.
        if (c == QLatin1Char('\\') && i + 1 < p.size()) rx += QRegularExpression::escape(QString(p[++i]));
        else if (c == QLatin1Char('%')) rx += QStringLiteral(".*");
        else if (c == QLatin1Char('_')) rx += QLatin1Char('.');
        else rx += QRegularExpression::escape(QString(c));
    }
    // Lets a percent sign run across line breaks, which a dot would not match by default.
    QRegularExpression::PatternOptions options = QRegularExpression::DotMatchesEverythingOption;
    if (ignoreCase) options |= QRegularExpression::CaseInsensitiveOption;
    // Anchored, so the whole text has to fit: "ab%" matches "abc" but not "xabc".
    return QRegularExpression(QRegularExpression::anchoredPattern(rx), options).match(text).hasMatch();
}

QList<RecordedRequest> FakeHostedService::requests() const { return d->recorded; }

// Follows the same pattern rules as `on`, so a trailing star collects all requests below a path.
QList<RecordedRequest> FakeHostedService::requests(const QByteArray& method, const QString& path) const {
    QList<RecordedRequest> out;
    for (const auto& r : d->recorded)
        if (methodMatches(method, r.method) && pathMatches(path, r.path)) out.append(r);
    return out;
}

// Routes and recorded websocket frames stay, so a test can count the requests of its next step
// alone.
void FakeHostedService::clearRequests() { d->recorded.clear(); }

QList<QJsonObject> FakeHostedService::frames(const QString& event) const {
    if (event.isEmpty()) return d->frames;
    QList<QJsonObject> out;
    for (const auto& f : d->frames)
        if (f.value("event").toString() == event) out.append(f);
    return out;
}

int FakeHostedService::socketsOpened() const { return d->opened; }
int FakeHostedService::openSockets() const { return static_cast<int>(d->open.size()); }
QList<QString> FakeHostedService::socketUrls() const { return d->socketUrls; }

// Keyed by topic, so when two sockets have joined the same topic the later channel's tables are
// the ones shown.
QMap<QString, QStringList> FakeHostedService::joinedChannels() const {
    QMap<QString, QStringList> out;
    for (const auto& c : d->channels) {
        QStringList tables;
        for (const auto& [t, id] : c.bindings) tables.append(t);
        out.insert(c.topic, tables);
    }
    return out;
}

// Bindings keep only the table name, so a change goes to every channel bound to that table,
// whatever event or filter it asked for. A channel with two bindings on the table gets one message
// with both ids.
void FakeHostedService::pushChange(const QString& table, const QString& type, const QJsonObject& record) {
    for (const auto& c : d->channels) {
        if (!c.socket) continue;
        QJsonArray ids;
        for (const auto& [t, id] : c.bindings)
            if (t == table) ids.append(id);
        if (ids.isEmpty()) continue;
        const QJsonObject data{{"schema", "public"},
                               {"table", table},
                               {"type", type},
                               {"record", record},
                               {"old_record", QJsonObject()},
                               {"commit_timestamp", "2026-03-02T08:00:00Z"}};
        Impl::send(c.socket, c.topic, QStringLiteral("postgres_changes"), {{"ids", ids}, {"data", data}},
                   QJsonValue::Null, QJsonValue::Null);
    }
}

void FakeHostedService::dropSockets() {
    // Works on a copy, because aborting a socket can run the handler that removes it from `open`.
    const auto sockets = d->open;
    for (const auto& ws : sockets)
        if (ws) ws->abort();
}

void FakeHostedService::failChannel(const QString& topic) {
    const auto channels = d->channels;
    for (const auto& c : channels)
        if (c.topic == topic && c.socket)
            Impl::send(c.socket, topic, QStringLiteral("phx_error"), {}, QJsonValue::Null, c.joinRef);
    // The channel is forgotten but its socket stays open, so the client gets no more changes on
    // this topic until it joins again.
    d->channels.removeIf([&](const Impl::Channel& c) { return c.topic == topic; });
}

// Concerns joins still to come; channels already joined keep getting changes.
void FakeHostedService::setRefuseJoins(bool refuse) { d->refuseJoins = refuse; }

void FakeHostedService::setAnswerHeartbeats(bool answer) { d->answerHeartbeats = answer; }
// Takes effect when a connection asks for its upgrade. To cut those already open, call
// `dropSockets` as well.
void FakeHostedService::setRefuseSockets(bool refuse) { d->refuseSockets = refuse; }

}  // namespace testing_support
