#pragma once

#include "core/l10n/app_l10n.h"
#include "core/preferences/providers.h"
#include "state/providers.h"

// The texts of the app's current language. Widgets watch it and set their
// texts again on every change (see app_l10n.h).
extern const state::Provider<AppL10n> appL10nProvider;
