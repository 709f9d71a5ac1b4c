/*
 * Passes http and https links with a host to the desktop's URL handler and refuses others before
 * the system sees them.
 */
#include "net/url_launcher.h"

#include <QDesktopServices>

namespace net {

bool isWebLink(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty()) return false;
    const QString scheme = url.scheme();
    return scheme == QLatin1String("https") || scheme == QLatin1String("http");
}

bool SystemUrlLauncher::open(const QUrl& url) {
    if (!isWebLink(url)) return false;
    return QDesktopServices::openUrl(url);
}

}  // namespace net
