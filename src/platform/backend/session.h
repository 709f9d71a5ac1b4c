#pragma once

#include "async/clock.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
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

// One entry of the system keychain: read, write, delete. The app's goes to
// QtKeychain; tests give their own.
class KeychainAccess {
public:
    struct Result {
        enum class Status { ok, notFound, failed };
        Status status = Status::failed;
        QByteArray data;  // what was read
        QString error;    // why it failed
    };
    virtual ~KeychainAccess() = default;
    virtual QCoro::Task<Result> read(QString service, QString key) = 0;
    virtual QCoro::Task<Result> write(QString service, QString key, QByteArray data) = 0;
    virtual QCoro::Task<Result> remove(QString service, QString key) = 0;
};

// The system keychain through QtKeychain.
class QtKeychainAccess final : public KeychainAccess {
public:
    QCoro::Task<Result> read(QString service, QString key) override;
    QCoro::Task<Result> write(QString service, QString key, QByteArray data) override;
    QCoro::Task<Result> remove(QString service, QString key) override;
};

// The system keychain. Where the keychain fails (no keychain service, a
// refused or stuck unlock prompt: every job ends after `timeout`), the
// session is kept in memory for this run (written to the developer log
// once), and the next save and every removal try the keychain again, so a
// sign-out never leaves a session stored.
class KeychainSessionStore final : public SessionStore {
public:
    static constexpr std::chrono::milliseconds defaultTimeout{10000};

    explicit KeychainSessionStore(QString service, QString account = QStringLiteral("session"),
                                  std::shared_ptr<KeychainAccess> keychain = {},
                                  std::shared_ptr<async::Clock> clock = {},
                                  std::chrono::milliseconds timeout = defaultTimeout);
    QCoro::Task<std::optional<QByteArray>> load() override;
    QCoro::Task<void> save(QByteArray data) override;
    QCoro::Task<void> remove() override;

private:
    using Job = std::function<QCoro::Task<KeychainAccess::Result>()>;
    QCoro::Task<KeychainAccess::Result> run(Job job);
    void failed(const QString& why);

    QString service_;
    QString account_;
    std::shared_ptr<KeychainAccess> keychain_;
    std::shared_ptr<async::Clock> clock_;
    std::chrono::milliseconds timeout_;
    bool reported_ = false;
    MemorySessionStore memory_;
};

}  // namespace backend
