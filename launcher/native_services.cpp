/*
 * Binds each platform service name to the provider override through which the app reaches it.
 * Names and `add` calls are tied by position alone, so inserting or moving a name means changing
 * the indexes in `registerNativeServices` too. The check for duplicates runs over the whole list
 * before the first service is added.
 */
#include "launcher/native_services.h"

#include "core/preferences/shared_preferences.h"
#include "core/services/native_services.h"
#include "features/entries/data/photo_service_provider.h"
#include "features/print/print_dialog_provider.h"

#include <stdexcept>

namespace launcher {

using namespace Qt::StringLiterals;

QStringList nativeServiceNames() {
    return {u"deepLinks"_s, u"fileSelector"_s, u"printing"_s, u"preferences"_s, u"urlLauncher"_s};
}

void registerNativeServices(app::ServiceRegistry& registry, std::shared_ptr<QSettings> preferences) {
    const QStringList names = nativeServiceNames();
    for (const QString& name : names) {
        // Refuse before anything is made, so a second registration installs
        // no second link receiver.
        if (registry.names().contains(name))
            throw std::logic_error("service registered twice: " + name.toStdString());
    }

    // This object is made at once, while the picker, the print dialog and the browser are handed
    // over as functions that make them.
    std::shared_ptr<net::DeepLinks> links = std::make_shared<net::ApplicationDeepLinks>(appLinkScheme);
    registry.add(names[0], {deepLinksProvider.overrideWithValue(links)});
    registry.add(names[1], {photoPickerProvider.overrideWith(desktopPhotoPicker)});
    registry.add(names[2], {printDialogProvider.overrideWith([](state::Ref&) -> std::shared_ptr<pdf::PrintDialog> {
                     return std::make_shared<pdf::SystemPrintDialog>();
                 })});
    registry.add(names[3], {sharedPreferencesProvider.overrideWithValue(std::move(preferences))});
    registry.add(names[4], {urlLauncherProvider.overrideWith([](state::Ref&) -> std::shared_ptr<net::UrlLauncher> {
                     return std::make_shared<net::SystemUrlLauncher>();
                 })});
}

}  // namespace launcher
