/*
 * Converts auth answers to User and Session values and back to JSON, and keeps the session's bytes
 * in memory or in the system keychain. In the keychain store, load, save and remove pass their job
 * to run(), which starts it beside a timer and returns whichever result comes first. The job's
 * outcome travels as a status: ok, notFound or failed. Saving puts the bytes in memory before
 * trying the keychain, so a later load whose keychain read fails can still answer from there.
 */
#include "backend/session.h"

#include "async/task.h"
#include "backend/completion.h"
#include "log/developer_log.h"

#include <QPointer>

#include <type_traits>

#include <QJsonValue>

#include <qt6keychain/keychain.h>

#include <QCoro/QCoroSignal>

namespace backend {

User User::fromJson(const QJsonObject& o) {
    User u;
    u.id = o.value("id").toString();
    u.email = o.value("email").toString();
    u.userMetadata = o.value("user_metadata").toObject();
    // An empty array is kept as a present but empty list; a missing, null or wrongly typed value
    // leaves the optional unset, so callers can tell the two apart.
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
    // An absolute expiry wins. Without one, expires_in 3600 read at nowSeconds 1000 gives 4600;
    // when both are missing, the session expires at nowSeconds itself.
    s.expiresAt = o.value("expires_at").isDouble() ? static_cast<qint64>(o.value("expires_at").toDouble())
                                                   : nowSeconds + s.expiresIn;
    s.user = User::fromJson(o.value("user").toObject());
    return s;
}

// The user is written from raw, so fields that User doesn't model survive a round trip, but a
// change made only to id or email is not written. Because expires_at is stored as a number,
// fromJson later reads the original expiry instead of counting again from the time of loading.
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

// ------------------------------------------------------------ QtKeychain

namespace {

using KeychainResult = KeychainAccess::Result;

// Runs one QtKeychain job to its end. The job deletes itself later, also
// when nobody waits for it any more (a job past its timeout).
template <typename JobType>
QCoro::Task<KeychainResult> runJob(JobType* job) {
    QPointer<JobType> guard(job);
    job->setAutoDelete(false);
    // Deletion is deferred to the event loop, so the job's error and data can still be read when
    // the coroutine resumes on this same signal. The connection belongs to the job, not to the
    // waiting coroutine.
    QObject::connect(job, &QKeychain::Job::finished, job, &QObject::deleteLater);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    KeychainResult result;
    // A job that has vanished leaves the default result, whose status is failed.
    if (!guard) co_return result;
    if (job->error() == QKeychain::NoError) {
        result.status = KeychainResult::Status::ok;
        // Only the read job offers binaryData(), so the branch must be dropped at compile time for
        // the write and delete jobs.
        if constexpr (std::is_same_v<JobType, QKeychain::ReadPasswordJob>) result.data = job->binaryData();
    } else if (job->error() == QKeychain::EntryNotFound) {
        result.status = KeychainResult::Status::notFound;
    } else {
        // The status stays at its default, failed.
        result.error = job->errorString();
    }
    co_return result;
}

}  // namespace

QCoro::Task<KeychainAccess::Result> QtKeychainAccess::read(QString service, QString key) {
    // The job gets no parent; runJob arranges its deletion once it has finished.
    auto* job = new QKeychain::ReadPasswordJob(service);
    job->setKey(key);
    auto task = runJob(job);
    co_return co_await std::move(task);
}

QCoro::Task<KeychainAccess::Result> QtKeychainAccess::write(QString service, QString key, QByteArray data) {
    auto* job = new QKeychain::WritePasswordJob(service);
    job->setKey(key);
    job->setBinaryData(data);
    auto task = runJob(job);
    co_return co_await std::move(task);
}

QCoro::Task<KeychainAccess::Result> QtKeychainAccess::remove(QString service, QString key) {
    auto* job = new QKeychain::DeletePasswordJob(service);
    job->setKey(key);
    auto task = runJob(job);
    co_return co_await std::move(task);
}

// ----------------------------------------------------- the session store

KeychainSessionStore::KeychainSessionStore(QString service, QString account, std::shared_ptr<KeychainAccess> keychain,
                                           std::shared_ptr<async::Clock> clock, std::chrono::milliseconds timeout)
    : service_(std::move(service)),
      account_(std::move(account)),
      keychain_(keychain ? std::move(keychain) : std::make_shared<QtKeychainAccess>()),
      clock_(clock ? std::move(clock) : async::Clock::system()),
      timeout_(timeout) {}

// Reports only the first failure in the store's lifetime; later ones return silently.
void KeychainSessionStore::failed(const QString& why) {
    if (reported_) return;
    reported_ = true;
    devlog::write(QStringLiteral("keychain unavailable, sign-in kept for this run only: ") + why,
                  QStringLiteral("backend"));
}

namespace {

// What a keychain job and its timeout share: the first to finish answers.
struct Race {
    std::optional<KeychainAccess::Result> result;
    Completion done;
    // The second caller is ignored, so a keychain answer after the timeout changes nothing. The
    // result must be stored before done completes, because run() dereferences it as soon as it
    // wakes.
    void finish(KeychainAccess::Result r) {
        if (result) return;
        result = std::move(r);
        done.complete();
    }
};

// Both parameters are taken by value, so the coroutine owns the job and the race even after run()
// has returned on a timeout. An exception becomes a failed result; otherwise run() would sit
// waiting until the timer fired.
QCoro::Task<void> runInto(std::function<QCoro::Task<KeychainAccess::Result>()> job, std::shared_ptr<Race> race) {
    KeychainAccess::Result result;
    try {
        auto task = job();
        result = co_await std::move(task);
    } catch (...) {
        result.error = QStringLiteral("keychain job failed");
    }
    race->finish(result);
}

}  // namespace

// A timeout ends only the waiting, not the job: the spawned runInto carries on, and a slow write
// or removal may still take effect after it was answered as failed.
QCoro::Task<KeychainAccess::Result> KeychainSessionStore::run(Job job) {
    auto race = std::make_shared<Race>();
    auto timer = clock_->createTimer();
    timer->start(timeout_, [race] {
        KeychainAccess::Result late;
        late.error = QStringLiteral("no answer from the keychain");
        race->finish(late);
    });
    async::spawn(runInto(std::move(job), race), QStringLiteral("keychain job failed"), QStringLiteral("backend"));
    co_await race->done.wait();
    const KeychainAccess::Result result = *race->result;
    co_return result;
}

QCoro::Task<std::optional<QByteArray>> KeychainSessionStore::load() {
    // The lambda captures copies rather than this, since the job can outlast the timeout and with
    // it the store.
    auto keychain = keychain_;
    const QString service = service_, key = account_;
    auto task = run([keychain, service, key] { return keychain->read(service, key); });
    const KeychainAccess::Result r = co_await std::move(task);
    if (r.status == KeychainAccess::Result::Status::ok) co_return std::optional<QByteArray>(r.data);
    // A missing entry is a proper answer, not a failure, so nothing is logged.
    if (r.status == KeychainAccess::Result::Status::notFound) co_return std::nullopt;
    failed(r.error);
    // Holds whatever save() put there during this run, or nullopt when nothing was saved.
    auto fromMemory = memory_.load();
    co_return co_await std::move(fromMemory);
}

QCoro::Task<void> KeychainSessionStore::save(QByteArray data) {
    // Kept in memory as well, for this run when the keychain fails.
    auto keep = memory_.save(data);
    co_await std::move(keep);
    auto keychain = keychain_;
    const QString service = service_, key = account_;
    auto task = run([keychain, service, key, data] { return keychain->write(service, key, data); });
    const KeychainAccess::Result r = co_await std::move(task);
    // The caller gets no exception and no status: a failed write shows only in the log, and the
    // memory copy remains.
    if (r.status != KeychainAccess::Result::Status::ok) failed(r.error);
}

QCoro::Task<void> KeychainSessionStore::remove() {
    auto forget = memory_.remove();
    co_await std::move(forget);
    // Always asked, whatever failed before: a stored session must not outlive
    // its sign-out.
    auto keychain = keychain_;
    const QString service = service_, key = account_;
    auto task = run([keychain, service, key] { return keychain->remove(service, key); });
    const KeychainAccess::Result r = co_await std::move(task);
    // An entry that was not there counts as removed. Real failures are logged directly instead of
    // through failed(), so each one is written even after an earlier report.
    if (r.status == KeychainAccess::Result::Status::failed)
        devlog::write(QStringLiteral("removing the stored session from the keychain failed: ") + r.error,
                      QStringLiteral("backend"));
}

}  // namespace backend
