/*
 * Creates the shared manager on first use, and again if the application object that owned the
 * earlier one has since destroyed it.
 */
#include "net/network_access.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QPointer>

namespace net {

QNetworkAccessManager& networkAccessManager() {
    static QPointer<QNetworkAccessManager> manager;
    if (!manager) {
        manager = new QNetworkAccessManager(QCoreApplication::instance());
        manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    }
    return *manager;
}

}  // namespace net
