/*
 * Turns Qt's application state changes into one `resumed` signal per return to the foreground,
 * which `RefreshOnResume` answers by reloading the open lists.
 */
#include "app/refresh_on_resume.h"

#include "core/data/local_writes.h"

#include <QGuiApplication>

QtAppLifecycle::QtAppLifecycle(QObject* parent) : AppLifecycle(parent) {
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) {
            // Active, inactive, active emits once, at the third change; at the first,
            // `activeOnce_` is still false.
            const bool returning = activeOnce_ && wasAway_;
            activeOnce_ = true;
            wasAway_ = false;
            if (returning) Q_EMIT resumed();
        } else if (activeOnce_) {
            wasAway_ = true;
        }
    });
}

RefreshOnResume::RefreshOnResume(AppLifecycle* lifecycle, QObject* parent) : QObject(parent) {
    connect(lifecycle, &AppLifecycle::resumed, this, [] { refreshOpenLists(); });
}
