#pragma once

#include <QObject>

#include <functional>

// Tells when the app comes back to the foreground. The app's implementation
// follows Qt's application state; tests drive their own.
class AppLifecycle : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
Q_SIGNALS:
    // The app was in the background (or inactive) and is active again.
    void resumed();
};

// Follows QGuiApplication's application state. The first activation at start
// is not a return to the foreground.
class QtAppLifecycle final : public AppLifecycle {
    Q_OBJECT
public:
    explicit QtAppLifecycle(QObject* parent = nullptr);

private:
    bool activeOnce_ = false;
    bool wasAway_ = false;
};

// Reloads every open list once each time the app returns to the foreground.
class RefreshOnResume : public QObject {
    Q_OBJECT
public:
    explicit RefreshOnResume(AppLifecycle* lifecycle, QObject* parent = nullptr);
};
