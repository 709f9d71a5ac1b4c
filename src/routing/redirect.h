#pragma once

#include <QString>

#include <optional>

// What the redirect needs to know of the signed-in account, the firm and the
// sign-up, read from the providers at the moment it runs.
struct RedirectState {
    bool authLoading = false;  // the sign-in state is loading and has no value yet
    bool signedIn = false;
    bool isActive = false;
    bool isAdmin = false;
    bool isCompanyOwner = false;
    bool canManageRoles = false;  // administrator or firm owner
    bool isPlatform = false;
    bool signUpInProgress = false;
    std::optional<bool> setupDone;  // none while the company profile has no current value
};

// Where a navigation to `location` (path without query) must go instead, or
// nothing to stay: sign-in for nobody, the waiting page for accounts that are
// not active, company set-up for owners who have not finished it, home for
// everyone else on the sign-in, sign-up and waiting pages and for those who
// are neither owner nor administrator on the firm's profile.
std::optional<QString> redirectFor(const RedirectState& state, const QString& location);
