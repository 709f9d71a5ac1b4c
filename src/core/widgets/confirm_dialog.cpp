/*
 * Asks a yes/no question through the shared dialog, adding the cancel label in the user's
 * language.
 */
#include "core/widgets/confirm_dialog.h"

#include "core/l10n/app_l10n.h"
#include "ui/dialog.h"

using namespace Qt::StringLiterals;

QCoro::Task<bool> askConfirmation(QWidget* parent, const AppL10n& l10n, QString title, QString message,
                                  QString confirmLabel, bool danger) {
    // The texts are parameters by value, kept in the coroutine's frame; l10n is a reference, read
    // before the await can suspend.
    co_return co_await ui::confirm(parent, {.title = std::move(title),
                                            .message = std::move(message),
                                            .cancelLabel = l10n.pick(u"Abbrechen"_s, u"Cancel"_s, u"Anulo"_s),
                                            .confirmLabel = std::move(confirmLabel),
                                            .danger = danger});
}
