/*
 * Puts credentials on each HTTP request and hands out the query, storage, realtime and auth parts
 * that share one client. A call to rpc() goes through send(), which waits for the access token,
 * sets the headers and passes the request to http_; invoke() sets its own headers because its
 * bearer rule differs. Session changes flow from auth_ to realtime_ through the subscription made
 * in create(). The coroutines hold a shared pointer to the client, so it must be owned by a
 * shared_ptr, as create() arranges.
 */
#include "backend/supabase_client.h"

#include <QJsonDocument>
#include <QRegularExpression>

namespace backend {

QJsonValue FunctionResponse::json() const {
    QJsonParseError err;
    // A document of this class is an array or an object, so the body is wrapped to let a bare
    // value parse: a body of 5 becomes [5] and gives 5. An empty body becomes [], which the
    // isEmpty() test turns into null.
    const QJsonDocument doc = QJsonDocument::fromJson("[" + body + "]", &err);
    if (err.error != QJsonParseError::NoError || doc.array().isEmpty()) return QJsonValue::Null;
    return doc.array().first();
}

std::shared_ptr<SupabaseClient> SupabaseClient::create(QString url, QString publishableKey, ClientOptions options) {
    std::shared_ptr<SupabaseClient> client(
        new SupabaseClient(std::move(url), std::move(publishableKey), std::move(options)));
    // A new token reaches the channels that are joined.
    std::weak_ptr<SupabaseClient> weak = client;
    // The listener holds a weak pointer because the client owns this subscription; a strong one
    // would let the client keep itself alive. Listening comes before startRestore() so that the
    // restored session's change reaches realtime_ too.
    client->authSubscription_ = client->auth_->onAuthStateChange().listen([weak](const AuthState& state) {
        auto self = weak.lock();
        if (!self) return;
        // Signed out: later joins carry no token.
        self->realtime_->setAuth(state.session ? state.session->accessToken : QString());
    });
    client->auth_->startRestore();
    return client;
}

// Trailing slashes are cut from the URL because the paths given to endpoint() begin with one.
// AuthClient receives a reference to a half-built client: url_, key_, http_, store_ and clock_ are
// set by then, realtime_ is not, and shared_from_this() does not work yet.
SupabaseClient::SupabaseClient(QString url, QString key, ClientOptions options)
    : url_(std::move(url)),
      key_(std::move(key)),
      http_(std::move(options.http)),
      store_(options.sessionStore ? std::move(options.sessionStore) : std::make_shared<MemorySessionStore>()),
      clock_(options.clock ? std::move(options.clock) : async::Clock::system()) {
    while (url_.endsWith(QLatin1Char('/'))) url_.chop(1);
    if (!http_) http_ = std::make_shared<NetworkHttpClient>();
    auth_.reset(new AuthClient(*this));
    QUrl socket(endpoint("/realtime/v1/websocket"));
    socket.setScheme(socket.scheme() == QLatin1String("https") ? QStringLiteral("wss") : QStringLiteral("ws"));
    // The key is percent-encoded so that a character such as & in it cannot start another query
    // parameter.
    socket.setQuery(QStringLiteral("apikey=") + QString::fromLatin1(QUrl::toPercentEncoding(key_)) +
                    QStringLiteral("&vsn=1.0.0"));
    realtime_ = std::make_unique<RealtimeClient>(socket, *clock_);
}

// Members go in reverse order of declaration: the subscription first, then realtime_ and auth_,
// and only then the clock and HTTP client beneath them.
SupabaseClient::~SupabaseClient() = default;

QString SupabaseClient::endpoint(const char* path) const { return url_ + QLatin1String(path); }

bool SupabaseClient::isPublishableKeyForm(const QString& key) {
    static const QRegularExpression form(QStringLiteral("^sb_publishable_[A-Za-z0-9_-]{31}$"));
    return form.match(key).hasMatch();
}

QueryBuilder SupabaseClient::from(const QString& table) { return QueryBuilder(shared_from_this(), table); }

StorageBucket SupabaseClient::storage(const QString& bucket) { return StorageBucket(shared_from_this(), bucket); }

std::shared_ptr<RealtimeChannel> SupabaseClient::channel(const QString& name) { return realtime_->channel(name); }

QCoro::Task<void> SupabaseClient::removeChannel(std::shared_ptr<RealtimeChannel> channel) {
    auto self = shared_from_this();
    co_await self->realtime_->removeChannel(std::move(channel));
}

QCoro::Task<HttpResponse> SupabaseClient::send(HttpRequest request, bool signedIn) {
    // A coroutine keeps only the raw this pointer across a suspension; self keeps the client alive
    // until the answer is in, even when the caller drops its own pointer.
    auto self = shared_from_this();
    QString bearer;
    if (signedIn) bearer = co_await self->auth_->accessToken();
    if (bearer.isEmpty()) bearer = self->key_;
    request.setHeader("apikey", self->key_.toUtf8());
    request.setHeader("Authorization", "Bearer " + bearer.toUtf8());
    co_return co_await self->http_->send(std::move(request));
}

QCoro::Task<QJsonValue> SupabaseClient::rpc(QString name, QJsonObject args) {
    auto self = shared_from_this();
    HttpRequest req;
    req.method = "POST";
    // Encoding the name keeps it one path segment: a/b becomes a%2Fb.
    req.url = QUrl(self->endpoint("/rest/v1/rpc/") + QString::fromLatin1(QUrl::toPercentEncoding(name)));
    req.setHeader("Content-Type", "application/json");
    req.body = QJsonDocument(args).toJson(QJsonDocument::Compact);
    const HttpResponse res = co_await self->send(std::move(req));
    if (!res.ok()) throw ServiceError::fromResponse(res.status, res.body);
    // Wrapped to reuse json(), so a procedure may answer a bare number or string; a successful
    // answer that does not parse gives null, not an error.
    FunctionResponse wrapped{res.status, res.headers, res.body};
    co_return wrapped.json();
}

QCoro::Task<FunctionResponse> SupabaseClient::invoke(QString name, QJsonValue body) {
    auto self = shared_from_this();
    HttpRequest req;
    req.method = "POST";
    req.url = QUrl(self->endpoint("/functions/v1/") + QString::fromLatin1(QUrl::toPercentEncoding(name)));
    if (!body.isNull() && !body.isUndefined()) {
        req.setHeader("Content-Type", "application/json");
        req.body = body.isArray() ? QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact)
                                  : QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    }
    // Three outcomes follow: a token is sent as bearer; without one, a key of another form is the
    // bearer; without one and with the publishable form, only apikey goes out.
    const QString token = co_await self->auth_->accessToken();
    req.setHeader("apikey", self->key_.toUtf8());
    // The publishable key form is never a bearer for server functions.
    if (!token.isEmpty())
        req.setHeader("Authorization", "Bearer " + token.toUtf8());
    else if (!isPublishableKeyForm(self->key_))
        req.setHeader("Authorization", "Bearer " + self->key_.toUtf8());
    HttpResponse res = co_await self->http_->send(std::move(req));
    if (!res.ok()) throw FunctionsError(res.status, res.body, res.header("x-relay-error") == "true");
    co_return FunctionResponse{res.status, std::move(res.headers), std::move(res.body)};
}

}  // namespace backend
