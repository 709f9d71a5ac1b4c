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

constexpr std::chrono::milliseconds retryDelays[] = {1s, 2s, 4s, 8s, 16s, 30s};

QString otpTypeName(OtpType t) { return t == OtpType::signup ? QStringLiteral("signup") : QStringLiteral("email"); }

// The service's answer that a refresh token is not (or no longer) valid:
// the session cannot be refreshed again.
bool isInvalidGrant(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const AuthError& e) {
        if (e.status() != 400 && e.status() != 401) return false;
        static const QStringList codes = {QStringLiteral("refresh_token_not_found"),
                                          QStringLiteral("refresh_token_already_used"),
                                          QStringLiteral("session_not_found"), QStringLiteral("session_expired"),
                                          QStringLiteral("invalid_grant")};
        return codes.contains(e.code()) || e.message().startsWith(QStringLiteral("Invalid Refresh Token")) ||
               e.body().contains("\"invalid_grant\"");
    } catch (...) {
        return false;
    }
}
}  // namespace

AuthClient::AuthClient(SupabaseClient& client)
    : client_(client), ticker_(client.clock().createTimer()), retry_(client.clock().createTimer()) {}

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
        // While a retry waits, it is the next try.
        if (nearExpiry() && !retry_->isActive())
            async::spawn(refreshInBackground(), QStringLiteral("session refresh failed"), area);
        tick();
    });
}

QCoro::Task<void> AuthClient::refreshInBackground() {
    auto keep = client_.shared_from_this();
    try {
        co_await refreshSession();
    } catch (...) {
        // Logged, and retried or signed out, by the refresh itself.
    }
}

void AuthClient::retryLater() {
    const auto delay = retryDelays[std::min<qsizetype>(retries_, std::size(retryDelays) - 1)];
    ++retries_;
    retry_->start(delay, [this] {
        if (session_ && nearExpiry())
            async::spawn(refreshInBackground(), QStringLiteral("session refresh failed"), area);
    });
}

void AuthClient::stopRetrying() {
    retry_->cancel();
    retries_ = 0;
}

QCoro::Task<QString> AuthClient::accessToken() {
    co_await ready();
    if (!session_) co_return QString();
    // While a failed refresh waits for its next try, requests go out with
    // the session there is (the service judges an expired token).
    if (nearExpiry() && !retry_->isActive()) {
        try {
            co_await refreshSession();
        } catch (...) {
            // Refused: the session is gone and the request goes without it.
            // Failed for now: it is tried again later; go on with this one.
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
    stopRetrying();
    tick();
    try {
        co_await keep->store_->save(QJsonDocument(session.toJson()).toJson(QJsonDocument::Compact));
        // Signed out while the store was writing: the removal may have
        // gone first, so remove again.
        if (!session_) co_await keep->store_->remove();
    } catch (...) {
        devlog::write(QStringLiteral("storing the session failed"), area, std::current_exception());
    }
    // Announced only while it is still the session.
    if (session_ && session_->refreshToken == session.refreshToken && session_->accessToken == session.accessToken)
        events_.add(AuthState{event, std::move(session)});
}

QCoro::Task<void> AuthClient::clear(bool announce) {
    auto keep = client_.shared_from_this();
    const bool had = session_.has_value();
    session_.reset();
    ticker_->cancel();
    stopRetrying();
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
    std::exception_ptr failure;
    try {
        answer = co_await post(QStringLiteral("/token?grant_type=refresh_token"), body);
    } catch (...) {
        failure = std::current_exception();
    }
    // Signed out, or another session adopted, while the answer was on its
    // way: it belongs to a session that is gone and changes nothing.
    if (!session_ || session_->refreshToken != refreshToken)
        throw AuthError(401, QStringLiteral("session_changed"), QStringLiteral("the session changed during the refresh"));
    std::optional<Session> session;
    if (!failure) {
        session = Session::fromJson(answer, keep->clock_->nowSeconds());
        if (!session)
            failure = std::make_exception_ptr(AuthError(502, {}, QStringLiteral("refresh answered without a session")));
    }
    if (failure && isInvalidGrant(failure)) {
        // A refused refresh token cannot become valid again: signed out.
        devlog::write(QStringLiteral("session refresh refused, signed out"), area);
        co_await clear(true);
        std::rethrow_exception(failure);
    }
    if (failure) {
        // Offline, busy or failing for now: keep the session and try again.
        devlog::write(QStringLiteral("session refresh failed, trying again later"), area, failure);
        retryLater();
        std::rethrow_exception(failure);
    }
    co_await adopt(*session, AuthChangeEvent::tokenRefreshed);
    co_return *session;
}

QCoro::Task<void> AuthClient::signOut() {
    auto keep = client_.shared_from_this();
    co_await ready();
    // The service ends a session only for a valid token: an expired one is
    // refreshed first (a refused refresh has signed out already).
    if (nearExpiry()) {
        try {
            co_await refreshSession();
        } catch (...) {
            devlog::write(QStringLiteral("refresh before sign-out failed"), area, std::current_exception());
        }
    }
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
