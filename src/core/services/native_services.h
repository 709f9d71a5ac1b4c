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
extern const state::Provider<std::shared_ptr<net::DeepLinks>> deepLinksProvider;

// Opens web links in the system's browser. Tests replace it.
extern const state::Provider<std::shared_ptr<net::UrlLauncher>> urlLauncherProvider;
