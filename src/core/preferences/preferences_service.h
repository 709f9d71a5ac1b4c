#pragma once

#include "core/preferences/device_identity.h"
#include "core/preferences/theme_mode.h"

#include <QCoro/QCoroTask>
#include <QLocale>
#include <QSettings>

#include <memory>
#include <optional>

// The few settings kept on this machine, over the platform's preference
// store. Reading never fails: a missing or unusable value reads as its
// fallback. A write that the store cannot save throws std::runtime_error.
class PreferencesService {
public:
    static constexpr auto localeKey = "locale";
    static constexpr auto themeModeKey = "theme_mode";
    static constexpr auto guideDismissedKey = "guide_dismissed";
    static constexpr auto identityNameKey = "identity_name";

    explicit PreferencesService(std::shared_ptr<QSettings> store);

    // The stored language code as a locale; none when nothing is stored.
    std::optional<QLocale> readLocale() const;
    // Stores the locale's language code.
    QCoro::Task<void> writeLocale(QLocale locale);

    // The stored mode; light when nothing or an unknown name is stored.
    ThemeMode readThemeMode() const;
    QCoro::Task<void> writeThemeMode(ThemeMode mode);

    // Whether the getting-started guide was hidden; false when not stored.
    bool readGuide() const;
    QCoro::Task<void> writeGuide(bool value);

    // The device identity; its name is "" when not stored.
    DeviceIdentity readIdentity() const;

private:
    void write(const char* key, const QVariant& value);

    std::shared_ptr<QSettings> store_;
};
