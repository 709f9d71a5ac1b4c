/*
 * Turns a failed write into a text for the user, handling the unlinked account here and leaving
 * other failures to authErrorMessage.
 */
#include "features/employees/presentation/employee_error_message.h"

#include "features/auth/presentation/auth_error_message.h"
#include "features/employees/data/account_linking.h"

using namespace Qt::StringLiterals;

QString employeeErrorMessage(const AppL10n& l10n, std::exception_ptr error) {
    try {
        // Rethrowing is how the type inside an exception_ptr is found. A null pointer must not be
        // rethrown, so it goes straight to the fallback.
        if (error) std::rethrow_exception(error);
    } catch (const AccountNotLinkedError&) {
        return l10n.pick(u"Das Konto wurde angelegt, aber nicht mit dem Mitarbeiter verknüpft. Bitte noch einmal speichern."_s,
                         u"The account was created but not linked to the employee. Please save again."_s,
                         u"Llogaria u krijua, por nuk u lidh me punonjësin. Ju lutemi ruajeni përsëri."_s);
    } catch (...) {
    }
    return authErrorMessage(l10n, error);
}

QString genericErrorMessage(const AppL10n& l10n) {
    return l10n.somethingWentWrong();
}
