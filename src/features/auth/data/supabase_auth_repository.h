#pragma once

#include "backend/supabase_client.h"
#include "features/auth/data/auth_repository.h"

#include <QJsonObject>

#include <memory>

// The account service over the hosted backend: sign-in through its auth
// interface, the account read from `profiles` (and its firm's owner from
// `companies`), account administration through server functions and one
// remote procedure. Auth refusals become AuthException.
class SupabaseAuthRepository final : public AuthRepository,
                                     public std::enable_shared_from_this<SupabaseAuthRepository> {
public:
    explicit SupabaseAuthRepository(std::shared_ptr<backend::SupabaseClient> client);

    // A live read of the signed-in account, read again on every sign-in
    // state event and every change of `profiles` or `companies`.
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

    void dispose() override {}

    // The failure that an error text of the auth interface names, or
    // `fallback` when it names none.
    static AuthFailure translate(const QString& errorText, AuthFailure fallback);

private:
    QCoro::Task<std::optional<AppUser>> profileOf(std::optional<backend::User> user);
    QCoro::Task<AppUser> requireProfile(backend::User user);
    QCoro::Task<AppUser> verify(QString code, QString email, bool signUpCode);
    QCoro::Task<QJsonObject> callAdmin(QString action, QJsonObject fields);

    std::shared_ptr<backend::SupabaseClient> client_;
    std::shared_ptr<std::optional<AppUser>> current_;  // the last account resolved
};
