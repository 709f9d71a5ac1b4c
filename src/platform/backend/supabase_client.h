#pragma once

#include "async/clock.h"
#include "backend/auth_client.h"
#include "backend/errors.h"
#include "backend/http_client.h"
#include "backend/query_builder.h"
#include "backend/realtime.h"
#include "backend/session.h"
#include "backend/storage.h"

#include <QJsonValue>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <memory>

namespace backend {

struct ClientOptions {
    std::shared_ptr<HttpClient> http;                // every HTTP request goes through it
    std::shared_ptr<SessionStore> sessionStore;      // default: memory only
    std::shared_ptr<async::Clock> clock;             // default: the system clock
};

// The answer of a server function.
struct FunctionResponse {
    int status = 0;
    HeaderList headers;
    QByteArray body;
    QJsonValue json() const;  // the body as JSON; null when empty or not JSON
};

// The client of the hosted service: one per process, made at start-up when
// the backend is configured. Every request carries `apikey` and
// `Authorization: Bearer <access token, else the key>`. Made by create(),
// which starts restoring the stored session without waiting for it;
// requests wait for that restore before they go out.
class SupabaseClient : public std::enable_shared_from_this<SupabaseClient> {
public:
    static std::shared_ptr<SupabaseClient> create(QString url, QString publishableKey, ClientOptions options);
    ~SupabaseClient();

    const QString& url() const { return url_; }
    const QString& publishableKey() const { return key_; }
    async::Clock& clock() const { return *clock_; }

    AuthClient& auth() { return *auth_; }
    QueryBuilder from(const QString& table);
    // A remote procedure; answers its JSON value (null included).
    QCoro::Task<QJsonValue> rpc(QString name, QJsonObject args = {});
    StorageBucket storage(const QString& bucket);
    // A server function; a status outside 200..299 fails with FunctionsError.
    // A null (or absent) body sends no body and no content type.
    QCoro::Task<FunctionResponse> invoke(QString name, QJsonValue body = QJsonValue());

    RealtimeClient& realtime() { return *realtime_; }
    // A new realtime channel (not yet subscribed); see RealtimeChannel.
    std::shared_ptr<RealtimeChannel> channel(const QString& name);
    // Unsubscribes the channel and forgets it.
    QCoro::Task<void> removeChannel(std::shared_ptr<RealtimeChannel> channel);

    // The base of an interface: url() + "/rest/v1" and so on.
    QString endpoint(const char* path) const;

    // Sends a request with the credentials. With `signedIn` the access
    // token (refreshed when needed) is the bearer, else the key.
    QCoro::Task<HttpResponse> send(HttpRequest request, bool signedIn = true);

    // True for the key form that is never sent as a bearer to functions.
    static bool isPublishableKeyForm(const QString& key);

private:
    SupabaseClient(QString url, QString key, ClientOptions options);

    QString url_;
    QString key_;
    std::shared_ptr<HttpClient> http_;
    std::shared_ptr<SessionStore> store_;
    std::shared_ptr<async::Clock> clock_;
    std::unique_ptr<AuthClient> auth_;
    std::unique_ptr<RealtimeClient> realtime_;
    async::Subscription authSubscription_;

    friend class AuthClient;
};

}  // namespace backend
