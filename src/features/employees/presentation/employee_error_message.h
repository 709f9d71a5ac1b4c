#pragma once

#include "core/l10n/app_l10n.h"

#include <QString>

#include <exception>

// The message of a failed account or employee write: that the account was
// created but not linked to the employee (saving again links it), else the
// account failure's own message, else "something went wrong".
QString employeeErrorMessage(const AppL10n& l10n, std::exception_ptr error);

// "Etwas ist schiefgelaufen" in the language of `l10n`.
QString genericErrorMessage(const AppL10n& l10n);
