#pragma once

#include "core/data/in_memory_table.h"
#include "features/auth/data/auth_repository.h"
#include "features/auth/data/demo_accounts.h"

#include <QDateTime>
#include <QHash>

#include <chrono>
#include <functional>
#include <memory>

// The account service of the in-memory demo: three seeded accounts with
// passwords, six-digit codes valid for 300 seconds, and a 250 ms pause before
// every operation that a user waits for (it checks nothing before the pause).
// Make it with std::make_shared: pending operations keep it alive.
class LocalAuthRepository final : public AuthRepository,
                                  public std::enable_shared_from_this<LocalAuthRepository> {
public:
    using Clock = std::function<QDateTime()>;
    using Pause = std::function<QCoro::Task<void>(std::chrono::milliseconds)>;

    struct Options {
        demo_accounts::Passwords passwords = demo_accounts::Passwords::fromEnvironment();
        Clock now;    // local wall clock; the system's when empty
        Pause pause;  // waits on the event loop; a real timer when empty
    };

    static constexpr std::chrono::milliseconds latency{250};

    LocalAuthRepository();
    explicit LocalAuthRepository(Options options);
    ~LocalAuthRepository() override;

    async::Stream<std::optional<AppUser>> authStateChanges() override;
    async::Stream<QList<AppUser>> watchAccounts() override;

    QCoro::Task<AppUser> signIn(QString email, QString password) override;
    QCoro::Task<SignInCode> requestSignInCode(QString email, QString language = QStringLiteral("de")) override;
    QCoro::Task<AppUser> verifySignInCode(QString code, QString email) override;
    QCoro::Task<std::optional<AppUser>> signUp(QString email, QString fullName, QString password,
                                               UserRole role) override;
    QCoro::Task<AppUser> verifySignUpCode(QString code, QString email) override;
    QCoro::Task<void> sendWelcomeMail(QString language) override;

    QCoro::Task<AppUser> createAccount(QString email, QString fullName, QString password, UserRole role) override;
    QCoro::Task<std::optional<AppUser>> findAccount(QString email) override;
    QCoro::Task<void> updateRole(QString userId, UserRole role) override;
    QCoro::Task<void> setStatus(QString userId, MembershipStatus status) override;
    QCoro::Task<void> setPassword(QString userId, QString password) override;
    QCoro::Task<void> deleteAccount(QString userId) override;
    QCoro::Task<void> deleteOwnAccount() override;
    QCoro::Task<void> signOut() override;

    void dispose() override;

private:
    struct Account {
        AppUser user;
        QString password;
    };
    struct Session;

    QCoro::Task<void> wait();
    QDateTime now() const;
    std::optional<Account> findByEmail(const QString& key) const;
    std::optional<Account> findById(const QString& id) const;
    void replace(const Account& account);
    AppUser startSession(const AppUser& user);
    void publish(const std::optional<AppUser>& user);
    QCoro::Task<AppUser> verifyCode(QString code, QString email);

    Options options_;
    InMemoryTable<Account> accounts_;
    std::shared_ptr<Session> session_;
    QHash<QString, SignInCode> codes_;
};
