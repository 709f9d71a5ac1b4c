#include "app/run_app.h"

#include "app/veltrano_app.h"
#include "core/data/backend.h"
#include "core/observers/provider_logger.h"
#include "core/preferences/shared_preferences.h"
#include "log/developer_log.h"

#include <QApplication>

#include <unicode/uclean.h>
#include <unicode/utypes.h>

#include <stdexcept>

namespace app {
namespace {

void loadLocaleData() {
    UErrorCode status = U_ZERO_ERROR;
    u_init(&status);
    if (U_FAILURE(status)) throw std::runtime_error(std::string("locale data unavailable: ") + u_errorName(status));
}

}  // namespace

Startup prepare(std::shared_ptr<QSettings> preferences) {
    loadLocaleData();
    if (!preferences) preferences = std::make_shared<QSettings>();

    state::ContainerOptions options;
    options.overrides.append(sharedPreferencesProvider.overrideWithValue(preferences));
    const BackendConfig config = BackendConfig::fromBuild();
    if (config.configured()) {
        auto client = std::make_shared<backend::SupabaseClient>(config.url, config.publishableKey);
        options.overrides.append(supabaseClientProvider.overrideWithValue(client));
    }
    options.observers.append(std::make_shared<ProviderLogger>());
    return Startup{preferences, std::make_unique<state::ProviderContainer>(std::move(options))};
}

int runApp(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Veltrano"));
    QApplication::setApplicationName(QStringLiteral("Veltrano"));
    QApplication::setQuitOnLastWindowClosed(true);

    Startup startup;
    try {
        startup = prepare();
    } catch (const std::exception& e) {
        devlog::write(QStringLiteral("start-up failed"), QStringLiteral("startup"), std::current_exception());
        return 1;
    }

    VeltranoApp window(*startup.container);
    window.show();
    return application.exec();
}

}  // namespace app
