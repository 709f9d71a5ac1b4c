/*
 * Turns an exception from an account operation into one sentence for the user. authErrorMessage
 * rethrows the stored exception to learn its type, takes the failure out of an AuthException and
 * lets messageFor choose the text. Everything else ends in the same general message, so callers
 * can pass on whatever they caught.
 */
#include "features/auth/presentation/auth_error_message.h"

#include "features/auth/domain/auth_failure.h"

using namespace Qt::StringLiterals;

namespace {

// The texts go to pick in a fixed order, German, English, Albanian; swapping two would show the
// wrong language without a compile error. The switch has no default, so compilers that check enum
// switches can point out a new failure without a text.
QString messageFor(const AppL10n& l, AuthFailure failure) {
    switch (failure) {
    case AuthFailure::invalidCredentials:
        return l.pick(u"Falsche E-Mail oder falsches Passwort"_s, u"Wrong email or password"_s,
                      u"Email ose fjalëkalim i gabuar"_s);
    case AuthFailure::emailAlreadyUsed:
        return l.pick(u"Diese E-Mail ist bereits registriert"_s, u"This email is already registered"_s,
                      u"Ky email është regjistruar tashmë"_s);
    case AuthFailure::unknownEmail:
        return l.pick(u"Diese E-Mail ist nicht registriert"_s, u"This email is not registered"_s,
                      u"Ky email nuk është i regjistruar"_s);
    case AuthFailure::invalidCode:
        return l.pick(u"Der Code stimmt nicht"_s, u"That code is wrong"_s, u"Kodi nuk përputhet"_s);
    case AuthFailure::expiredCode:
        return l.pick(u"Der Code ist abgelaufen"_s, u"That code has expired"_s, u"Kodi ka skaduar"_s);
    case AuthFailure::codeDeliveryBlocked:
        return l.pick(
            u"Der Code kann noch nicht an diese Adresse gehen: die Absender-Domain ist bei Resend nicht verifiziert. Bitte melden Sie sich mit Passwort an."_s,
            u"The code cannot reach this address yet: the sending domain is not verified at Resend. Please sign in with your password."_s,
            u"Kodi nuk mund të shkojë ende te kjo adresë: domeni dërgues nuk është i verifikuar te Resend. Ju lutemi kyçuni me fjalëkalim."_s);
    case AuthFailure::codeDeliveryFailed:
        return l.pick(u"Der Code konnte nicht versendet werden. Bitte versuchen Sie es später erneut."_s,
                      u"The code could not be sent. Please try again later."_s,
                      u"Kodi nuk mund të dërgohej. Ju lutemi provoni më vonë."_s);
    case AuthFailure::notAllowed:
        return l.pick(u"Das eigene Konto kann nicht geändert werden"_s, u"You cannot change your own account"_s,
                      u"Nuk mund të ndryshoni llogarinë tuaj"_s);
    case AuthFailure::offline:
        return l.pick(u"Keine Verbindung zum Server. Prüfen Sie Ihr Internet und versuchen Sie es erneut."_s,
                      u"No connection to the server. Check your internet and try again."_s,
                      u"Pa lidhje me serverin. Kontrolloni internetin dhe provoni sërish."_s);
    // Has no text of its own and shares the general message below.
    case AuthFailure::unknown: break;
    }
    return l.somethingWentWrong();
}

}  // namespace

QString authErrorMessage(const AppL10n& l10n, std::exception_ptr error) {
    try {
        // An exception_ptr does not reveal its type, so it is thrown again and sorted by the
        // handlers. Rethrowing a null pointer is undefined, hence the test; null simply falls
        // through.
        if (error) std::rethrow_exception(error);
    } catch (const AuthException& e) {
        return messageFor(l10n, e.failure());
    } catch (...) {
    }
    // Reached for null and for exceptions of other types. A std::runtime_error ends here, while an
    // AuthException with offline has already returned the connection text.
    return messageFor(l10n, AuthFailure::unknown);
}
