#pragma once

#include "async/stream.h"
#include "features/auth/domain/app_user.h"
#include "features/auth/domain/auth_failure.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

// The account service: who is signed in, the firm's accounts, sign-in by
// password or mailed code, registration of a new firm owner and account
// administration. Expected refusals fail with AuthException. E-mails are
// passed as typed; each implementation trims and lower-cases them itself.
class AuthRepository {
public:
    virtual ~AuthRepository() = default;

    // The signed-in account, null while signed out; a new value after every
    // sign-in and sign-out and after every change that may touch the account.
    virtual async::Stream<std::optional<AppUser>> authStateChanges() = 0;
    // The firm's accounts that are not switched off.
    virtual async::Stream<QList<AppUser>> watchAccounts() = 0;

    virtual QCoro::Task<AppUser> signIn(QString email, QString password) = 0;
    virtual QCoro::Task<SignInCode> requestSignInCode(QString email, QString language = QStringLiteral("de")) = 0;
    virtual QCoro::Task<AppUser> verifySignInCode(QString code, QString email) = 0;
    // Registers a new account that owns a new firm. None means the e-mail must
    // first be confirmed with the mailed code (verifySignUpCode).
    virtual QCoro::Task<std::optional<AppUser>> signUp(QString email, QString fullName, QString password,
                                                       UserRole role) = 0;
    virtual QCoro::Task<AppUser> verifySignUpCode(QString code, QString email) = 0;
    // Never fails.
    virtual QCoro::Task<void> sendWelcomeMail(QString language) = 0;

    // A manager creates another person's account; the session does not change.
    virtual QCoro::Task<AppUser> createAccount(QString email, QString fullName, QString password,
                                               UserRole role) = 0;
    // The firm's account (not switched off) with this e-mail, any case, or none.
    virtual QCoro::Task<std::optional<AppUser>> findAccount(QString email) = 0;
    virtual QCoro::Task<void> updateRole(QString userId, UserRole role) = 0;
    virtual QCoro::Task<void> setStatus(QString userId, MembershipStatus status) = 0;
    virtual QCoro::Task<void> setPassword(QString userId, QString password) = 0;
    // The caller's own id fails with notAllowed.
    virtual QCoro::Task<void> deleteAccount(QString userId) = 0;
    virtual QCoro::Task<void> deleteOwnAccount() = 0;
    virtual QCoro::Task<void> signOut() = 0;

    virtual void dispose() = 0;
};
