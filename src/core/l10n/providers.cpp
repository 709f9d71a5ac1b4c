/*
 * Derives the texts from the locale state; resolving first keeps lookupAppL10n from throwing on an
 * unsupported locale.
 */
#include "core/l10n/providers.h"

const state::Provider<AppL10n> appL10nProvider =
    state::provider<AppL10n>(
        "appL10nProvider",
        [](state::Ref& ref) { return lookupAppL10n(resolveLocale(ref.watch(localeControllerProvider))); },
        state::keepAlive);
