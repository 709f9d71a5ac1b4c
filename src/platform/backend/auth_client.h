#pragma once

#include "async/clock.h"
#include "async/stream.h"
#include "backend/completion.h"
#include "backend/session.h"

#include <QJsonObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace backend {

class SupabaseClient;

enum class AuthChangeEvent { initialSession, signedIn, signedOut, tokenRefreshed };

struct AuthState {
    AuthChangeEvent event;
    std::optional<Session> session;
};

// What sign-up answers: with e-mail confirmation pending there is a user
// but no session.
struct SignUpResult {
    std::optional<User> user;
    std::optional<Session> session;
};

enum class OtpType { email, signup };

// The auth interface (/auth/v1) and the session of the signed-in user.
// The session is stored through the client's SessionStore and refreshed
// shortly before it expires (checked every 30 s and before each request),
// one refresh at a time. A refresh that fails for the time being (no
// answer, 408, 429, 5xx) keeps the session and is tried again after 1, 2,
// 4, 8, 16, then every 30 s; only a refused refresh token signs out. A
// refresh whose session was signed out or replaced meanwhile changes
// nothing. Errors: AuthError for refusals, TransportError when no answer
// came. Tokens and passwords are never logged.
class AuthClient {
public:
    // Seconds before expiry from which the session is refreshed.
    static constexpr qint64 refreshMarginSeconds = 90;

    std::optional<Session> currentSession() const { return session_; }
    std::optional<User> currentUser() const;

    // Every change of the sign-in state (a broadcast stream): the restored
    // session at start (initialSession), sign-in, refresh, sign-out.
    async::Stream<AuthState> onAuthStateChange() const { return events_.stream(); }

    QCoro::Task<Session> signInWithPassword(QString email, QString password);
    QCoro::Task<SignUpResult> signUp(QString email, QString password, QJsonObject data = {});
    QCoro::Task<Session> verifyOtp(QString email, QString token, OtpType type);
    QCoro::Task<Session> refreshSession();
    // Signs out on the service and always clears the local session; the
    // service's 401, 403 and 404 count as signed out.
    QCoro::Task<void> signOut();
    // Reads the signed-in user from the service.
    QCoro::Task<User> getUser();

    // Completes once the stored session has been restored at start.
    QCoro::Task<void> ready();
    // The access token to send, refreshed first when it is about to
    // expire; empty when nobody is signed in.
    QCoro::Task<QString> accessToken();

private:
    friend class SupabaseClient;
    explicit AuthClient(SupabaseClient& client);
    void startRestore();
    QCoro::Task<void> restore();
    QCoro::Task<QJsonObject> post(QString path, QJsonObject body, QString bearer = {});
    QCoro::Task<void> adopt(Session session, AuthChangeEvent event);
    QCoro::Task<void> clear(bool announce);
    QCoro::Task<Session> refreshOnce(QString refreshToken);
    QCoro::Task<void> refreshInBackground();
    void tick();
    void retryLater();
    void stopRetrying();
    bool nearExpiry() const;

    SupabaseClient& client_;
    std::optional<Session> session_;
    async::StreamController<AuthState> events_{async::StreamOptions{.broadcast = true}};
    std::shared_ptr<Completion> restored_ = std::make_shared<Completion>();
    std::shared_ptr<Completion> refreshing_;  // the refresh in flight
    std::optional<Session> refreshResult_;
    std::exception_ptr refreshError_;
    std::unique_ptr<async::Timer> ticker_;
    // After a refresh failed for the time being: the next try, later each time.
    std::unique_ptr<async::Timer> retry_;
    int retries_ = 0;
};

}  // namespace backend
