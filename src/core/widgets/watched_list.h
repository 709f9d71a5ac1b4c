#pragma once

#include "core/l10n/app_l10n.h"
#include "core/l10n/providers.h"
#include "state/async_value.h"
#include "state/container.h"

#include <QList>

#include <functional>

// The two watches of a list screen, both run at once and on every change:
// a new language calls `retext` and then `show`; a new value of `list` puts
// its items in `all` (none while the first list loads or when it failed; the
// last list through a reload or a failed fetch) and calls `show`.
template <typename T>
void watchList(state::Watcher& watcher, const state::Listenable<state::AsyncValue<QList<T>>>& list, QList<T>& all,
               std::function<void(const AppL10n&)> retext, std::function<void()> show) {
    watcher.watch(appL10nProvider, [retext = std::move(retext), show](const AppL10n& l10n) {
        retext(l10n);
        show();
    });
    watcher.watch(list, [&all, show](const state::AsyncValue<QList<T>>& value) {
        all = value.valueOr({});
        show();
    });
}
