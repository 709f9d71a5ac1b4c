#pragma once

#include "core/l10n/app_l10n.h"

#include <QString>

#include <exception>

// One sentence for an error of an account operation in the language of
// `l10n`: the text of an AuthException's failure; "something went wrong"
// for every other error.
QString authErrorMessage(const AppL10n& l10n, std::exception_ptr error);
