/*
 * Decides where a navigation goes from its arguments alone, through a fixed order of tests in
 * which the first match wins. Later tests rely on what earlier ones ruled out: past the isActive
 * test the user is known, signed in and active.
 */
#include "routing/redirect.h"

std::optional<QString> redirectFor(const RedirectState& s, const QString& loc) {
    static const QString signIn = QStringLiteral("/sign-in");
    static const QString signUp = QStringLiteral("/sign-up");
    static const QString pending = QStringLiteral("/pending");
    static const QString setup = QStringLiteral("/setup");
    static const QString home = QStringLiteral("/");
    static const QString companyProfile = QStringLiteral("/company");

    if (s.authLoading) return std::nullopt;
    const bool onAuthPage = loc == signIn || loc == signUp;
    if (!s.signedIn) return onAuthPage ? std::nullopt : std::optional<QString>(signIn);
    if (!s.isActive) return loc == pending ? std::nullopt : std::optional<QString>(pending);
    if (!s.isAdmin && !s.isCompanyOwner && loc == setup) return home;
    // The firm's profile is changed only by its owner or an administrator,
    // whoever types or follows the link.
    if (!s.isAdmin && !s.isCompanyOwner && loc == companyProfile) return home;
    if (s.canManageRoles && !s.isPlatform && !s.signUpInProgress) {
        // An unknown setupDone gives false here, so "/setup" then leads home, as it does after a
        // finished set-up.
        const bool needsSetup = s.setupDone.has_value() && !*s.setupDone;
        // With setupDone false "/customers" leads to "/setup", and the next run with "/setup"
        // passes the remaining tests and stays, so there is no loop.
        if (needsSetup && loc != setup) return setup;
        if (!needsSetup && loc == setup) return home;
    }
    if (onAuthPage) return home;
    if (loc == pending) return home;
    return std::nullopt;
}
