#pragma once

#include "core/utils/guarded_controller.h"
#include "features/auth/domain/app_user.h"
#include "state/providers.h"

#include <QString>

// How a registration ended.
enum class SignUpOutcome {
    failed,     // it raised an error; the controller's state holds it
    needsCode,  // a confirmation code was mailed; continue with verifySignUpCode
    signedIn,   // the account exists and is signed in
};

// The sign-up wizard's answers about the firm, written into the new
// account's firm profile (with its set-up marked done).
struct SignUpAnswers {
    QString trade;
    QString firmName;
    QString teamSize;
};

// The one place through which screens sign in, register a firm, confirm
// codes, approve or block members, sign out and delete their own account.
// Each operation is a guarded run over the current account service.
class AuthController : public GuardedController {
public:
    // A retry's loading state still carries the previous failure.
    AuthController() : GuardedController(Loading::keepsError) {}

    QCoro::Task<bool> requestSignInCode(QString email, QString language);
    QCoro::Task<bool> signIn(QString email, QString password);
    QCoro::Task<bool> verifySignInCode(QString code, QString email);
    // Registers a firm owner; an active new account is then linked to an
    // employee record, the welcome mail is asked for and the wizard's
    // answers are saved (also when the sign-up page is gone by then). A
    // failure of those follow-ups fails the returned task (the state stays
    // done).
    QCoro::Task<SignUpOutcome> signUp(QString email, QString fullName, QString password, SignUpAnswers answers);
    // Confirms a registration by its code; then the same follow-ups as
    // signUp. Their failure is the controller's error.
    QCoro::Task<bool> verifySignUpCode(QString code, QString email, QString fullName, SignUpAnswers answers);
    QCoro::Task<bool> setStatus(QString userId, MembershipStatus status);
    QCoro::Task<bool> signOut();
    QCoro::Task<bool> deleteOwnAccount();
};

extern const state::NotifierProvider<AuthController> authControllerProvider;

// Whether the sign-up wizard is sending a registration; the router sends no
// firm owner to the set-up wizard meanwhile. Only the wizard changes it.
class SignUpInProgress : public state::Notifier<bool> {
public:
    bool build() override { return false; }
    void set(bool value) { setState(value); }
};

extern const state::NotifierProvider<SignUpInProgress> signUpInProgressProvider;
