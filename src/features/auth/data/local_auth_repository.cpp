/*
 * Keeps accounts, sign-in codes and the session in memory behind the interface of an account
 * service. Operations first wait for a configurable pause, then check and change the state without
 * a further wait, so on one thread no other call gets in between. The account list feeds
 * watchAccounts, while the session holds its own copy of the signed-in user; a change to that
 * account has to reach both. E-mails go through keyOf before they are looked up or used as the key
 * of a code. Refusals leave through fail as an AuthException.
 */
#include "features/auth/data/local_auth_repository.h"

#include "core/utils/new_id.h"

#include <QCoro/QCoroTimer>
#include <QRandomGenerator>

namespace {

QString keyOf(const QString& email) { return email.trimmed().toLower(); }

[[noreturn]] void fail(AuthFailure failure) { throw AuthException(failure); }

}  // namespace

// The signed-in user and the stream of session changes. Shared with the
// streams handed out, so they stay valid whatever happens to the repository.
struct LocalAuthRepository::Session {
    // A copy taken at sign-in: replacing the account in accounts_ does not change it.
    std::optional<AppUser> current;
    async::StreamController<std::optional<AppUser>> changes{async::StreamOptions{.broadcast = true}};
};

LocalAuthRepository::LocalAuthRepository() : LocalAuthRepository(Options{}) {}

// The accounts read their passwords from options_, because options has been moved from by then.
// options_ must therefore be declared before accounts_ in the class. The worker's foremanId has to
// equal the foreman's id, since deleteOwnAccount finds a firm's members by it.
LocalAuthRepository::LocalAuthRepository(Options options)
    : options_(std::move(options)),
      accounts_(QList<Account>{
          {AppUser{.id = QStringLiteral("user-admin"),
                   .fullName = QStringLiteral("Admin"),
                   .email = QString::fromLatin1(demo_accounts::adminEmail),
                   .role = UserRole::admin},
           options_.passwords.admin},
          {AppUser{.id = QStringLiteral("user-vorarbeiter"),
                   .fullName = QStringLiteral("Jorin Vorarbeiter"),
                   .email = QString::fromLatin1(demo_accounts::foremanEmail),
                   .role = UserRole::foreman,
                   .isCompanyOwner = true},
           options_.passwords.foreman},
          {AppUser{.id = QStringLiteral("user-telo"),
                   .fullName = QStringLiteral("Telo Quarnet"),
                   .email = QString::fromLatin1(demo_accounts::workerEmail),
                   .role = UserRole::worker,
                   .foremanId = QStringLiteral("user-vorarbeiter"),
                   .foremanDisplayName = QStringLiteral("Jorin Vorarbeiter")},
           options_.passwords.worker},
      }),
      session_(std::make_shared<Session>()) {
    // wait and now call these without checking, so both must be set. A caller can supply its own
    // clock and pause, for instance to let a code expire without real waiting.
    if (!options_.now) options_.now = [] { return QDateTime::currentDateTime(); };
    if (!options_.pause)
        options_.pause = [](std::chrono::milliseconds ms) -> QCoro::Task<void> { co_await QCoro::sleepFor(ms); };
}

LocalAuthRepository::~LocalAuthRepository() = default;

// ----------------------------------------------------------------- streams

async::Stream<std::optional<AppUser>> LocalAuthRepository::authStateChanges() {
    std::shared_ptr<Session> session = session_;
    return async::Stream<std::optional<AppUser>>(
        [session](async::Listener<std::optional<AppUser>> listener) {
            // Shared because the posted first value and both callbacks below use the same
            // listener, and any of them may be the last to hold it.
            auto shared = std::make_shared<async::Listener<std::optional<AppUser>>>(std::move(listener));
            auto active = std::make_shared<bool>(true);
            // Taken in the same step as subscribing, so no change falls between.
            const std::optional<AppUser> current = session->current;
            // The current user is posted and not delivered inside the subscribe call. active
            // covers the gap: a subscriber that cancels before the post runs gets nothing.
            async::post([shared, active, current] {
                if (*active && shared->onData) shared->onData(current);
            });
            auto inner = std::make_shared<async::Subscription>(session->changes.stream().listen(
                [shared](const std::optional<AppUser>& user) {
                    if (shared->onData) shared->onData(user);
                },
                {},
                [shared] {
                    if (shared->onDone) shared->onDone();
                }));
            // Cancelling has to stop two sources, the first value that may still be waiting and
            // the subscription to later changes.
            return async::Subscription([active, inner] {
                *active = false;
                inner->cancel();
            });
        },
        true);
}

// Drops the passwords, which never leave this class with the accounts.
async::Stream<QList<AppUser>> LocalAuthRepository::watchAccounts() {
    return accounts_.watch().map([](const QList<Account>& rows) {
        QList<AppUser> users;
        users.reserve(rows.size());
        for (const Account& a : rows) users.append(a.user);
        return users;
    });
}

// ----------------------------------------------------------------- session

QCoro::Task<AppUser> LocalAuthRepository::signIn(QString email, QString password) {
    // Holds the repository until the coroutine ends, as its owner may let go during the wait. It
    // requires that a shared_ptr owns the object; the other operations rely on this too.
    auto self = shared_from_this();
    co_await wait();
    const auto account = findByEmail(keyOf(email));
    // An unknown e-mail and a wrong password give the same failure.
    if (!account || account->password != password) fail(AuthFailure::invalidCredentials);
    co_return startSession(account->user);
}

QCoro::Task<SignInCode> LocalAuthRepository::requestSignInCode(QString email, QString /*language*/) {
    auto self = shared_from_this();
    co_await wait();
    const QString key = keyOf(email);
    if (!findByEmail(key)) fail(AuthFailure::unknownEmail);
    // bounded gives 0 to 899999, so the sum runs from 100000 to 999999 and has six digits without
    // padding.
    const quint32 number = QRandomGenerator::system()->bounded(900000u) + 100000u;
    SignInCode code{QString::number(number), now().addSecs(signInCodeValiditySeconds)};
    // Keyed by address: a second request replaces the first code, which then no longer matches.
    codes_.insert(key, code);
    co_return code;
}

QCoro::Task<AppUser> LocalAuthRepository::verifySignInCode(QString code, QString email) {
    return verifyCode(std::move(code), std::move(email));
}

QCoro::Task<AppUser> LocalAuthRepository::verifySignUpCode(QString code, QString email) {
    return verifyCode(std::move(code), std::move(email));
}

// Serves sign-in and sign-up codes alike, as both are looked up in codes_ by e-mail. A code works
// once, because a match removes it before the session starts. A mismatch leaves it stored, and a
// missing code ends in the same invalidCode.
QCoro::Task<AppUser> LocalAuthRepository::verifyCode(QString code, QString email) {
    auto self = shared_from_this();
    co_await wait();
    const QString key = keyOf(email);
    const auto stored = codes_.constFind(key);
    if (stored != codes_.constEnd()) {
        // Expiry is tested before the digits, so an expired code is reported as such even when
        // typed wrongly. It is removed here, and a further try gives invalidCode.
        if (stored->isExpired(now())) {
            codes_.remove(key);
            fail(AuthFailure::expiredCode);
        }
        if (stored->code == code.trimmed()) {
            const auto account = findByEmail(key);
            if (!account) fail(AuthFailure::unknownEmail);
            codes_.remove(key);
            co_return startSession(account->user);
        }
    }
    fail(AuthFailure::invalidCode);
}

// The role asked for is ignored: whoever registers becomes a foreman who owns the firm.
// createAccount does the waiting and refuses an address already in use; the owner flag is added to
// the stored account before the session copies it.
QCoro::Task<std::optional<AppUser>> LocalAuthRepository::signUp(QString email, QString fullName, QString password,
                                                                UserRole /*role*/) {
    auto self = shared_from_this();
    const AppUser created = co_await createAccount(email, fullName, password, UserRole::foreman);
    auto account = findById(created.id);
    if (!account) fail(AuthFailure::unknown);
    account->user = account->user.copyWith({.isCompanyOwner = true, .status = MembershipStatus::active});
    replace(*account);
    co_return startSession(account->user);
}

QCoro::Task<void> LocalAuthRepository::sendWelcomeMail(QString /*language*/) { co_return; }

QCoro::Task<void> LocalAuthRepository::signOut() {
    auto self = shared_from_this();
    co_await wait();
    // Cleared before publishing, so a listener that subscribes in response finds nobody signed in.
    session_->current.reset();
    publish(std::nullopt);
}

// ----------------------------------------------------------- administration

QCoro::Task<AppUser> LocalAuthRepository::createAccount(QString email, QString fullName, QString password,
                                                        UserRole role) {
    auto self = shared_from_this();
    co_await wait();
    const QString key = keyOf(email);
    // Check and insert run without a wait in between, so two calls for one address cannot both
    // pass.
    if (findByEmail(key)) fail(AuthFailure::emailAlreadyUsed);
    // Stores the normalised address, not the one typed. The session stays untouched; signUp starts
    // one itself.
    const AppUser user{.id = newId(), .fullName = fullName.trimmed(), .email = key, .role = role};
    // An empty password would let anybody in: such an account gets one nobody knows.
    accounts_.insert(Account{user, password.isEmpty() ? newId() : password});
    co_return user;
}

QCoro::Task<std::optional<AppUser>> LocalAuthRepository::findAccount(QString email) {
    auto self = shared_from_this();
    co_await wait();
    const auto account = findByEmail(keyOf(email));
    if (!account) co_return std::nullopt;
    const AppUser user = account->user;
    co_return user;
}

QCoro::Task<void> LocalAuthRepository::updateRole(QString userId, UserRole role) {
    auto self = shared_from_this();
    co_await wait();
    // Read after the wait, so the rights are those of whoever is signed in now. Refused are a
    // missing session, an account without the right, a change of one's own role and the admin role
    // for anybody. As the own id is refused, the session's copy needs no update here.
    const auto& me = session_->current;
    if (!me || !me->canManageRoles() || me->id == userId || role == UserRole::admin) fail(AuthFailure::notAllowed);
    auto account = findById(userId);
    if (!account) fail(AuthFailure::unknown);
    account->user = account->user.copyWith({.role = role});
    replace(*account);
}

QCoro::Task<void> LocalAuthRepository::setStatus(QString userId, MembershipStatus status) {
    auto self = shared_from_this();
    co_await wait();
    auto account = findById(userId);
    if (!account) fail(AuthFailure::unknown);
    account->user = account->user.copyWith({.status = status});
    replace(*account);
    // The signed-in account's status also lives in the session's copy; without this step listeners
    // would keep the old one.
    if (session_->current && session_->current->id == userId) {
        session_->current = account->user;
        publish(account->user);
    }
}

QCoro::Task<void> LocalAuthRepository::setPassword(QString userId, QString password) {
    auto self = shared_from_this();
    co_await wait();
    auto account = findById(userId);
    if (!account) fail(AuthFailure::unknown);
    account->password = password;
    replace(*account);
}

QCoro::Task<void> LocalAuthRepository::deleteAccount(QString userId) {
    auto self = shared_from_this();
    co_await wait();
    // The own account goes through deleteOwnAccount, which also ends the session.
    if (session_->current && session_->current->id == userId) fail(AuthFailure::notAllowed);
    accounts_.remove([&](const Account& a) { return a.user.id == userId; });
}

QCoro::Task<void> LocalAuthRepository::deleteOwnAccount() {
    auto self = shared_from_this();
    co_await wait();
    if (!session_->current) fail(AuthFailure::unknown);
    // Copied because signOut clears the session while this method still runs.
    const AppUser me = *session_->current;
    if (me.isAdmin()) fail(AuthFailure::notAllowed);
    // Members go first, and only with an owner. Deleting "user-vorarbeiter" also removes
    // "user-telo", whose foremanId names it; a worker deleting the own account removes just that
    // one.
    if (me.isCompanyOwner) accounts_.remove([&](const Account& a) { return a.user.foremanId == me.id; });
    accounts_.remove([&](const Account& a) { return a.user.id == me.id; });
    // Waits a second time before the session is cleared, so the account list changes before the
    // session does.
    co_await signOut();
}

// Operations still waiting may finish after this; publish then finds the stream closed and drops
// their session change.
void LocalAuthRepository::dispose() {
    session_->changes.close();
    accounts_.dispose();
}

// ----------------------------------------------------------------- helpers

QCoro::Task<void> LocalAuthRepository::wait() { return options_.pause(latency); }

QDateTime LocalAuthRepository::now() const { return options_.now(); }

// Expects a key made by keyOf: only the stored side is lower-cased here, so an untrimmed or
// mixed-case argument finds nothing.
std::optional<LocalAuthRepository::Account> LocalAuthRepository::findByEmail(const QString& key) const {
    return accounts_.find([&](const Account& a) { return a.user.email.toLower() == key; });
}

std::optional<LocalAuthRepository::Account> LocalAuthRepository::findById(const QString& id) const {
    return accounts_.find([&](const Account& a) { return a.user.id == id; });
}

// Matches by id, so the account passed in must carry the id of the one it replaces.
void LocalAuthRepository::replace(const Account& account) {
    const QString id = account.user.id;
    accounts_.upsert([&](const Account& a) { return a.user.id == id; }, account);
}

AppUser LocalAuthRepository::startSession(const AppUser& user) {
    // Set before publishing, so that a new subscriber and the change event agree on the user.
    session_->current = user;
    publish(user);
    return user;
}

void LocalAuthRepository::publish(const std::optional<AppUser>& user) {
    // An operation can outlast dispose because it holds the repository, so the stream may already
    // be closed.
    if (!session_->changes.isClosed()) session_->changes.add(user);
}
