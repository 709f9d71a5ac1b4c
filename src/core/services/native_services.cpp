/*
 * Gives two system services their defaults: a link source that stays silent and a launcher backed
 * by the system. Overriding a provider puts another implementation in its place.
 */
#include "core/services/native_services.h"

const state::Provider<std::shared_ptr<net::DeepLinks>> deepLinksProvider =
    state::provider<std::shared_ptr<net::DeepLinks>>(
        "deepLinksProvider",
        [](state::Ref&) -> std::shared_ptr<net::DeepLinks> {
            // Nothing adds to the controller, so listeners get a real stream without events, and
            // dropPending() has nothing to drop. Being a broadcast stream, it accepts several
            // listeners.
            struct NoLinks final : net::DeepLinks {
                async::Stream<QUrl> links() const override { return controller.stream(); }
                void dropPending() override {}
                async::StreamController<QUrl> controller{async::StreamOptions{.broadcast = true}};
            };
            return std::make_shared<NoLinks>();
        },
        state::keepAlive);

const state::Provider<std::shared_ptr<net::UrlLauncher>> urlLauncherProvider =
    state::provider<std::shared_ptr<net::UrlLauncher>>(
        "urlLauncherProvider",
        [](state::Ref&) -> std::shared_ptr<net::UrlLauncher> { return std::make_shared<net::SystemUrlLauncher>(); },
        state::keepAlive);
