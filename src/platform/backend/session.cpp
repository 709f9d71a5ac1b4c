#include "backend/session.h"

#include "log/developer_log.h"

#include <QJsonValue>

#include <qt6keychain/keychain.h>

#include <QCoro/QCoroSignal>

namespace backend {

User User::fromJson(const QJsonObject& o) {
    User u;
    u.id = o.value("id").toString();
    u.email = o.value("email").toString();
    u.userMetadata = o.value("user_metadata").toObject();
    if (o.value("identities").isArray()) u.identities = o.value("identities").toArray();
    u.raw = o;
    return u;
}

std::optional<Session> Session::fromJson(const QJsonObject& o, qint64 nowSeconds) {
    const QString access = o.value("access_token").toString();
    if (access.isEmpty()) return std::nullopt;
    Session s;
    s.accessToken = access;
    s.refreshToken = o.value("refresh_token").toString();
    if (o.value("token_type").isString()) s.tokenType = o.value("token_type").toString();
    s.expiresIn = static_cast<qint64>(o.value("expires_in").toDouble());
    s.expiresAt = o.value("expires_at").isDouble() ? static_cast<qint64>(o.value("expires_at").toDouble())
                                                   : nowSeconds + s.expiresIn;
    s.user = User::fromJson(o.value("user").toObject());
    return s;
}

QJsonObject Session::toJson() const {
    return {{"access_token", accessToken}, {"refresh_token", refreshToken}, {"token_type", tokenType},
            {"expires_in", expiresIn},     {"expires_at", expiresAt},       {"user", user.raw}};
}

QCoro::Task<std::optional<QByteArray>> MemorySessionStore::load() {
    // A copy: GCC 12 moves from any operand of co_return, members included.
    const std::optional<QByteArray> data = data_;
    co_return data;
}
QCoro::Task<void> MemorySessionStore::save(QByteArray data) {
    data_ = std::move(data);
    co_return;
}
QCoro::Task<void> MemorySessionStore::remove() {
    data_.reset();
    co_return;
}

KeychainSessionStore::KeychainSessionStore(QString service, QString account)
    : service_(std::move(service)), account_(std::move(account)) {}

void KeychainSessionStore::fallBack(const QString& why) {
    if (unavailable_) return;
    unavailable_ = true;
    devlog::write(QStringLiteral("keychain unavailable, sign-in kept for this run only: ") + why,
                  QStringLiteral("backend"));
}

QCoro::Task<std::optional<QByteArray>> KeychainSessionStore::load() {
    if (unavailable_) co_return co_await memory_.load();
    std::unique_ptr<QKeychain::ReadPasswordJob, void (*)(QObject*)> job(new QKeychain::ReadPasswordJob(service_),
                                                                 [](QObject* o) { o->deleteLater(); });
    job->setAutoDelete(false);
    job->setKey(account_);
    job->start();
    co_await qCoro(job.get(), &QKeychain::Job::finished);
    if (job->error() == QKeychain::EntryNotFound) co_return std::nullopt;
    if (job->error() != QKeychain::NoError) {
        fallBack(job->errorString());
        co_return co_await memory_.load();
    }
    co_return job->binaryData();
}

QCoro::Task<void> KeychainSessionStore::save(QByteArray data) {
    if (unavailable_) co_return co_await memory_.save(std::move(data));
    std::unique_ptr<QKeychain::WritePasswordJob, void (*)(QObject*)> job(new QKeychain::WritePasswordJob(service_),
                                                                 [](QObject* o) { o->deleteLater(); });
    job->setAutoDelete(false);
    job->setKey(account_);
    job->setBinaryData(data);
    job->start();
    co_await qCoro(job.get(), &QKeychain::Job::finished);
    if (job->error() != QKeychain::NoError) {
        fallBack(job->errorString());
        co_await memory_.save(std::move(data));
    }
}

QCoro::Task<void> KeychainSessionStore::remove() {
    co_await memory_.remove();
    if (unavailable_) co_return;
    std::unique_ptr<QKeychain::DeletePasswordJob, void (*)(QObject*)> job(new QKeychain::DeletePasswordJob(service_),
                                                                 [](QObject* o) { o->deleteLater(); });
    job->setAutoDelete(false);
    job->setKey(account_);
    job->start();
    co_await qCoro(job.get(), &QKeychain::Job::finished);
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound) fallBack(job->errorString());
}

}  // namespace backend
