#pragma once

#include <QUrl>

// Opens links in the system's browser.
namespace net {

class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    // Opens `url` and answers whether the system took it. Only web links
    // (http and https with a host) are opened; any other link (a file, a
    // program's own scheme) is refused with false.
    virtual bool open(const QUrl& url) = 0;
};

// Whether `url` is a web link that the launcher opens.
bool isWebLink(const QUrl& url);

// QDesktopServices::openUrl for web links.
class SystemUrlLauncher final : public UrlLauncher {
public:
    bool open(const QUrl& url) override;
};

}  // namespace net
