#include "backend/auth_client.h"

#include "async/event_loop.h"
#include "async/task.h"
#include "backend/errors.h"
#include "backend/supabase_client.h"
#include "log/developer_log.h"

#include <QJsonDocument>

namespace backend {

using namespace std::chrono_literals;

namespace {
constexpr auto tickInterval = 30s;
const QString area = QStringLiteral("auth");

QString otpTypeName(OtpType t) { return t == OtpType::signup ? QStringLiteral("signup") : QStringLiteral("email"); }
}  // namespace

AuthClient::AuthClient(SupabaseClient& client) : client_(client), ticker_(client.clock().createTimer()) {}

std::optional<User> AuthClient::currentUser() const {
    if (!session_) return std::nullopt;
    return session_->user;
}

void AuthClient::startRestore() {
    // In a later turn, so that whoever made the client can listen to the
    // initialSession event first.
    std::weak_ptr<SupabaseClient> weak = client_.shared_from_this();
    async::post([weak] {
        if (auto client = weak.lock())
            async::spawn(client->auth().restore(), QStringLiteral("restoring the session failed"), area);
    });
}

QCoro::Task<void> AuthClient::restore() {
    auto keep = client_.shared_from_this();
    auto restored = restored_;
    std::optional<Session> stored;
    try {
        if (auto data = co_await keep->store_->load()) {
            const QJsonObject o = QJsonDocument::fromJson(*data).object();
            stored = Session::fromJson(o, keep->clock_->nowSeconds());
            if (stored && o.value("expires_at").isDouble()) stored->expiresAt = qint64(o.value("expires_at").toDouble());
        }
    } catch (...) {
        devlog::write(QStringLiteral("reading the stored session failed"), area, std::current_exception());
    }
    session_ = stored;
    restored->complete();  // from here on requests go out; a refresh below is awaited by them
    if (session_ && nearExpiry()) {
        try {
            co_await refreshSession();
        } catch (const TransportError&) {
            // Offline: keep the session; the next tick tries again.
        } catch (...) {
            // A refused refresh has already signed out.
        }
    }
    if (session_) tick();  // starts the periodic check
    events_.add(AuthState{AuthChangeEvent::initialSession, session_});
}

QCoro::Task<void> AuthClient::ready() {
    auto restored = restored_;
    co_await restored->wait();
}

bool AuthClient::nearExpiry() const {
    return session_ && session_->expiresAt - client_.clock().nowSeconds() <= refreshMarginSeconds;
}

void AuthClient::tick() {
    ticker_->start(tickInterval, [this] {
        if (!session_) return;
        if (nearExpiry())
            async::spawn(
                [](AuthClient* self) -> QCoro::Task<void> {
                    try {
                        co_await self->refreshSession();
                    } catch (const TransportError&) {
                        // Offline: try again at the next tick.
                    }
                }(this),
                QStringLiteral("session refresh failed"), area);
        tick();
    });
}

QCoro::Task<QString> AuthClient::accessToken() {
    co_await ready();
    if (!session_) co_return QString();
    if (nearExpiry()) {
        try {
            co_await refreshSession();
        } catch (const AuthError&) {
            // The refresh was refused and the session is gone: go on without it.
        }
    }
    co_return session_ ? session_->accessToken : QString();
}

QCoro::Task<QJsonObject> AuthClient::post(QString path, QJsonObject body, QString bearer) {
    auto keep = client_.shared_from_this();
    HttpRequest req;
    req.method = "POST";
    req.url = QUrl(keep->endpoint("/auth/v1") + path);
    req.setHeader("Content-Type", "application/json;charset=UTF-8");
    req.setHeader("X-Supabase-Api-Version", "2024-01-01");
    req.setHeader("apikey", keep->key_.toUtf8());
    req.setHeader("Authorization", "Bearer " + (bearer.isEmpty() ? keep->key_ : bearer).toUtf8());
    req.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    const HttpResponse res = co_await keep->http_->send(std::move(req));
    if (!res.ok()) throw AuthError::fromResponse(res.status, res.body);
    co_return QJsonDocument::fromJson(res.body).object();
}

QCoro::Task<void> AuthClient::adopt(Session session, AuthChangeEvent event) {
    auto keep = client_.shared_from_this();
    session_ = session;
    tick();
    try {
        co_await keep->store_->save(QJsonDocument(session.toJson()).toJson(QJsonDocument::Compact));
    } catch (...) {
        devlog::write(QStringLiteral("storing the session failed"), area, std::current_exception());
    }
    events_.add(AuthState{event, std::move(session)});
}

QCoro::Task<void> AuthClient::clear(bool announce) {
    auto keep = client_.shared_from_this();
    const bool had = session_.has_value();
    session_.reset();
    ticker_->cancel();
    try {
        co_await keep->store_->remove();
    } catch (...) {
        devlog::write(QStringLiteral("removing the stored session failed"), area, std::current_exception());
    }
    if (announce && had) events_.add(AuthState{AuthChangeEvent::signedOut, std::nullopt});
}

QCoro::Task<Session> AuthClient::signInWithPassword(QString email, QString password) {
    auto keep = client_.shared_from_this();
    co_await ready();  // a restore finishing later must not replace this session
    QJsonObject body;
    body.insert("email", email);
    body.insert("password", password);
    const QJsonObject answer = co_await post(QStringLiteral("/token?grant_type=password"), body);
    auto session = Session::fromJson(answer, keep->clock_->nowSeconds());
    if (!session) throw AuthError(500, {}, QStringLiteral("sign-in answered without a session"));
    co_await adopt(*session, AuthChangeEvent::signedIn);
    co_return *session;
}

QCoro::Task<SignUpResult> AuthClient::signUp(QString email, QString password, QJsonObject data) {
    auto keep = client_.shared_from_this();
    co_await ready();  // a restore finishing later must not replace this session
    QJsonObject body;
    body.insert("email", email);
    body.insert("password", password);
    body.insert("data", data);
    const QJsonObject answer = co_await post(QStringLiteral("/signup"), body);
    SignUpResult result;
    result.session = Session::fromJson(answer, keep->clock_->nowSeconds());
    if (result.session) {
        result.user = result.session->user;
        co_await adopt(*result.session, AuthChangeEvent::signedIn);
    } else {
        const QJsonObject user = answer.value("user").isObject() ? answer.value("user").toObject() : answer;
        if (!user.value("id").toString().isEmpty()) result.user = User::fromJson(user);
    }
    co_return result;
}

QCoro::Task<Session> AuthClient::verifyOtp(QString email, QString token, OtpType type) {
    auto keep = client_.shared_from_this();
    co_await ready();  // a restore finishing later must not replace this session
    QJsonObject body;
    body.insert("email", email);
    body.insert("token", token);
    body.insert("type", otpTypeName(type));
    const QJsonObject answer = co_await post(QStringLiteral("/verify"), body);
    auto session = Session::fromJson(answer, keep->clock_->nowSeconds());
    if (!session) throw AuthError(500, {}, QStringLiteral("verification answered without a session"));
    co_await adopt(*session, AuthChangeEvent::signedIn);
    co_return *session;
}

QCoro::Task<Session> AuthClient::refreshSession() {
    auto keep = client_.shared_from_this();
    if (!refreshing_) {
        if (!session_ || session_->refreshToken.isEmpty())
            throw AuthError(401, QStringLiteral("session_missing"), QStringLiteral("no session to refresh"));
        auto flight = std::make_shared<Completion>();
        refreshing_ = flight;
        refreshResult_.reset();
        refreshError_ = nullptr;
        try {
            refreshResult_ = co_await refreshOnce(session_->refreshToken);
        } catch (...) {
            refreshError_ = std::current_exception();
        }
        refreshing_.reset();
        flight->complete();
        if (refreshError_) std::rethrow_exception(refreshError_);
        // Copies: GCC 12 moves from any operand of co_return, and the
        // callers sharing this refresh still read the member.
        const Session refreshed = *refreshResult_;
        co_return refreshed;
    }
    // Another refresh is running: share its outcome.
    auto flight = refreshing_;
    co_await flight->wait();
    if (refreshError_) std::rethrow_exception(refreshError_);
    if (!refreshResult_) throw AuthError(401, QStringLiteral("session_missing"), QStringLiteral("no session"));
    const Session shared = *refreshResult_;
    co_return shared;
}

QCoro::Task<Session> AuthClient::refreshOnce(QString refreshToken) {
    auto keep = client_.shared_from_this();
    QJsonObject body;
    body.insert("refresh_token", refreshToken);
    QJsonObject answer;
    std::exception_ptr refused;
    try {
        answer = co_await post(QStringLiteral("/token?grant_type=refresh_token"), body);
    } catch (const AuthError& e) {
        if (e.status() >= 400 && e.status() < 500) refused = std::current_exception();
        else throw;
    }
    if (refused) {
        // A refused refresh token cannot become valid again: signed out.
        devlog::write(QStringLiteral("session refresh refused, signed out"), area);
        co_await clear(true);
        std::rethrow_exception(refused);
    }
    auto session = Session::fromJson(answer, keep->clock_->nowSeconds());
    if (!session) throw AuthError(500, {}, QStringLiteral("refresh answered without a session"));
    co_await adopt(*session, AuthChangeEvent::tokenRefreshed);
    co_return *session;
}

QCoro::Task<void> AuthClient::signOut() {
    auto keep = client_.shared_from_this();
    co_await ready();
    const QString token = session_ ? session_->accessToken : QString();
    if (!token.isEmpty()) {
        try {
            co_await post(QStringLiteral("/logout?scope=local"), QJsonObject(), token);
        } catch (const AuthError& e) {
            if (e.status() != 401 && e.status() != 403 && e.status() != 404)
                devlog::write(QStringLiteral("sign-out request failed"), area, std::current_exception());
        } catch (...) {
            devlog::write(QStringLiteral("sign-out request failed"), area, std::current_exception());
        }
    }
    co_await clear(true);
}

QCoro::Task<User> AuthClient::getUser() {
    auto keep = client_.shared_from_this();
    HttpRequest req;
    req.method = "GET";
    req.url = QUrl(keep->endpoint("/auth/v1/user"));
    req.setHeader("X-Supabase-Api-Version", "2024-01-01");
    const HttpResponse res = co_await keep->send(std::move(req));
    if (!res.ok()) throw AuthError::fromResponse(res.status, res.body);
    co_return User::fromJson(QJsonDocument::fromJson(res.body).object());
}

}  // namespace backend
