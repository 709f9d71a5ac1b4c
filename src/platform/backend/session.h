#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace backend {

// The signed-in user as the auth interface describes it.
struct User {
    QString id;
    QString email;
    QJsonObject userMetadata;
    std::optional<QJsonArray> identities;  // absent when the answer had none
    QJsonObject raw;                       // the whole user object

    static User fromJson(const QJsonObject& o);
};

struct Session {
    QString accessToken;
    QString refreshToken;
    QString tokenType = QStringLiteral("bearer");
    qint64 expiresIn = 0;  // seconds
    qint64 expiresAt = 0;  // seconds since the epoch
    User user;

    // Reads a session answer of the auth interface; nullopt when it holds
    // no access token. A missing expires_at is computed from expires_in and
    // `nowSeconds`.
    static std::optional<Session> fromJson(const QJsonObject& o, qint64 nowSeconds);
    QJsonObject toJson() const;
};

// Where the session is kept between runs. Every call may finish later.
class SessionStore {
public:
    virtual ~SessionStore() = default;
    virtual QCoro::Task<std::optional<QByteArray>> load() = 0;
    virtual QCoro::Task<void> save(QByteArray data) = 0;
    virtual QCoro::Task<void> remove() = 0;
};

// Keeps the session for the life of the process only.
class MemorySessionStore final : public SessionStore {
public:
    QCoro::Task<std::optional<QByteArray>> load() override;
    QCoro::Task<void> save(QByteArray data) override;
    QCoro::Task<void> remove() override;
    const std::optional<QByteArray>& stored() const { return data_; }

private:
    std::optional<QByteArray> data_;
};

// The system keychain (QtKeychain). Where no keychain service answers, the
// session is kept in memory only (written to the developer log once), so
// the user signs in again at the next start.
class KeychainSessionStore final : public SessionStore {
public:
    explicit KeychainSessionStore(QString service, QString account = QStringLiteral("session"));
    QCoro::Task<std::optional<QByteArray>> load() override;
    QCoro::Task<void> save(QByteArray data) override;
    QCoro::Task<void> remove() override;

private:
    void fallBack(const QString& why);

    QString service_;
    QString account_;
    bool unavailable_ = false;
    MemorySessionStore memory_;
};

}  // namespace backend
