/*
 * Runs one logo upload as a coroutine: choose a source, pick an image, save it, report in a snack
 * bar. The page may be destroyed during any co_await, so it is held through a QPointer and checked
 * again before use; `container` is a plain reference and must outlive the task.
 */
#include "features/company/presentation/logo_upload.h"

#include "core/l10n/providers.h"
#include "core/widgets/ask_photo_source.h"
#include "core/widgets/error_view.h"
#include "features/company/data/providers.h"
#include "features/entries/data/photo_service_provider.h"
#include "ui/snack_bar.h"

#include <QPointer>
#include <QWidget>

using namespace Qt::StringLiterals;

QCoro::Task<void> uploadCompanyLogo(QWidget* page, state::ProviderContainer& container,
                                    std::function<void(bool)> setBusy) {
    QPointer<QWidget> self = page;
    auto ask = askPhotoSource(page);
    const std::optional<PhotoSource> source = co_await std::move(ask);
    // Leaving here comes before setBusy(true), so there is no busy state to undo.
    if (!source || !self) co_return;
    auto photos = container.read(photoServiceProvider);
    auto repository = container.read(companyRepositoryProvider);
    setBusy(true);
    // Kept until after the try, so that one check of `self` covers both the error message and
    // setBusy(false).
    std::exception_ptr failure;
    try {
        auto pick = photos->pickImageBytes(*source);
        const std::optional<QByteArray> bytes = co_await std::move(pick);
        // Without bytes nothing is saved or announced, yet setBusy(false) below still runs.
        if (bytes) {
            auto store = repository->saveLogo(*bytes);
            co_await std::move(store);
            if (self) {
                const AppL10n l10n = container.read(appL10nProvider);
                ui::showSnackBar(self, l10n.pick(u"Gespeichert"_s, u"Saved"_s, u"U ruajt"_s));
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (failure) {
        const AppL10n l10n = container.read(appL10nProvider);
        ui::showSnackBar(self, AppL10n::fill(l10n.pick(u"Etwas ist schiefgelaufen — {error}"_s,
                                                       u"Something went wrong — {error}"_s,
                                                       u"Diçka shkoi keq — {error}"_s),
                                             {{u"error", photoErrorText(l10n, failure).value_or(errorText(failure))}}));
    }
    setBusy(false);
}
