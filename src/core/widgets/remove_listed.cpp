/*
 * Waits for a delete and reports a failure on the screen that started it.
 */
#include "core/widgets/remove_listed.h"

#include "core/l10n/providers.h"
#include "ui/snack_bar.h"

#include <QPointer>
#include <QWidget>

QCoro::Task<void> removeListed(QWidget* screen, state::ProviderContainer& container, QCoro::Task<bool> removing) {
    // Becomes null if the screen is destroyed during the wait.
    QPointer<QWidget> self = screen;
    const bool removed = co_await std::move(removing);
    if (removed || !self) co_return;
    const AppL10n l10n = container.read(appL10nProvider);
    ui::hideSnackBars(self);
    ui::showSnackBar(self, l10n.somethingWentWrong());
}
