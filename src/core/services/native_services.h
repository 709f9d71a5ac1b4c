#pragma once

#include "net/deep_links.h"
#include "net/url_launcher.h"
#include "state/providers.h"

#include <QString>

#include <memory>

// The URL scheme of links that open the app ("veltrano://...").
inline const QString appLinkScheme = QStringLiteral("veltrano");

// Links of the app's scheme with which the system opened the app. The
// launcher registers the application's receiver; without it no link
// arrives (tests, tools).
inline const auto deepLinksProvider = state::provider<std::shared_ptr<net::DeepLinks>>(
    "deepLinksProvider",
    [](state::Ref&) -> std::shared_ptr<net::DeepLinks> {
        struct NoLinks final : net::DeepLinks {
            async::Stream<QUrl> links() const override { return controller.stream(); }
            async::StreamController<QUrl> controller{async::StreamOptions{.broadcast = true}};
        };
        return std::make_shared<NoLinks>();
    },
    state::keepAlive);

// Opens web links in the system's browser. Tests replace it.
inline const auto urlLauncherProvider = state::provider<std::shared_ptr<net::UrlLauncher>>(
    "urlLauncherProvider",
    [](state::Ref&) -> std::shared_ptr<net::UrlLauncher> { return std::make_shared<net::SystemUrlLauncher>(); },
    state::keepAlive);
