#pragma once

#include "core/preferences/theme_mode.h"
#include "state/container.h"
#include "ui/theme_data.h"

#include <QObject>

// The brightness a theme mode asks for: light or dark as chosen, or the
// platform's own for "system".
ui::Brightness brightnessFor(ThemeMode mode, ui::Brightness platform);

// Keeps the applied theme in step with the theme mode setting and, while the
// mode is "system", with the platform's light or dark setting. The root view
// makes one and keeps it for the life of the window.
class AppThemeBinding : public QObject {
    Q_OBJECT
public:
    explicit AppThemeBinding(state::ProviderContainer& container, QObject* parent = nullptr);

    ThemeMode mode() const { return mode_; }

Q_SIGNALS:
    // Emitted just before a different theme replaces the applied one (not
    // for the first), so the window can picture its old look for a fade.
    void aboutToChange();

private:
    void apply();

    state::Watcher watcher_;
    ThemeMode mode_ = ThemeMode::system;
    bool applied_ = false;
    ui::Brightness brightness_ = ui::Brightness::light;
};
