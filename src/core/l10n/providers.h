#pragma once

#include "core/l10n/app_l10n.h"
#include "core/preferences/providers.h"
#include "state/providers.h"

// The texts of the app's current language. Widgets watch it and set their
// texts again on every change (see app_l10n.h).
inline const auto appL10nProvider = state::provider<AppL10n>(
    "appL10nProvider",
    [](state::Ref& ref) { return lookupAppL10n(resolveLocale(ref.watch(localeControllerProvider))); },
    state::keepAlive);
