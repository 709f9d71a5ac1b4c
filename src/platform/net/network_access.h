#pragma once

class QNetworkAccessManager;

namespace net {

// The process's one QNetworkAccessManager for plain downloads (pictures
// behind signed URLs). Made on first use on the UI thread and owned by the
// application object; use it only on the UI thread.
QNetworkAccessManager& networkAccessManager();

}  // namespace net
