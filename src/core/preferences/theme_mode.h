#pragma once

#include <QString>

#include <optional>

// How the app chooses between its light and dark theme: follow the system,
// or always light, or always dark. Stored by name ("system", "light", "dark").
enum class ThemeMode { system, light, dark };

inline QString themeModeName(ThemeMode mode) {
    switch (mode) {
    case ThemeMode::system: return QStringLiteral("system");
    case ThemeMode::dark: return QStringLiteral("dark");
    case ThemeMode::light: break;
    }
    return QStringLiteral("light");
}

// The mode whose name is exactly `name` (case matters), or none.
inline std::optional<ThemeMode> themeModeFromName(const QString& name) {
    for (ThemeMode mode : {ThemeMode::system, ThemeMode::light, ThemeMode::dark})
        if (themeModeName(mode) == name) return mode;
    return std::nullopt;
}
