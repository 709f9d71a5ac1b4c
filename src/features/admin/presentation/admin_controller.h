#pragma once

#include "core/utils/guarded_controller.h"
#include "features/auth/domain/app_user.h"
#include "features/auth/domain/auth_failure.h"
#include "state/providers.h"

#include <QString>

#include <optional>

// Creates, deletes and changes the firm's sign-in accounts for an
// administrator. Each operation is a guarded run over the current account
// service; the texts go on as given (the service trims them).
class AdminController : public GuardedController {
public:
    // Creates the account and links it to an employee. When the account was
    // made but the link failed, the account stays, the run fails with
    // AccountNotLinkedError, and a second call for the same e-mail links it.
    QCoro::Task<bool> createAccount(QString email, QString fullName, QString password, UserRole role);
    QCoro::Task<bool> deleteAccount(QString userId);
    QCoro::Task<bool> setPassword(QString userId, QString password);
    QCoro::Task<bool> updateRole(QString userId, UserRole role);
    // The code the account service issued (its code is empty on the hosted
    // service, which mails it), or none when the request failed.
    QCoro::Task<std::optional<SignInCode>> sendSignInCode(QString email);
};

extern const state::NotifierProvider<AdminController> adminControllerProvider;
