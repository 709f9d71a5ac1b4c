#pragma once

#include "state/container.h"

#include <QPointer>
#include <QWidget>

class AppLifecycle;
class QLabel;

// The root view: the app's one window. Shows the router's page, applies the
// theme of the chosen mode (a change fades over 200 ms) and the language,
// reloads the open lists when the app returns to the foreground, and drops
// the app links still waiting when an account signs out.
class VeltranoApp : public QWidget {
    Q_OBJECT
public:
    // `lifecycle` (owned by the caller, may be null) tells when the app
    // resumes; the app passes a QtAppLifecycle.
    explicit VeltranoApp(state::ProviderContainer& container, AppLifecycle* lifecycle = nullptr,
                         QWidget* parent = nullptr);

private:
    void fadeOutOldLook();

    state::Watcher watcher_;
    QPointer<QLabel> fade_;
    bool signedIn_ = false;
};
