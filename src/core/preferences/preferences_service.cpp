/*
 * Maps typed settings to string-keyed entries of one shared QSettings and back. Readers ask the
 * store directly and put a fallback in place of what they cannot use, while the writers all go
 * through write(), which flushes and checks at once. The writers are coroutines that never
 * suspend, so a throw from write() travels in the returned task and surfaces when it is awaited.
 */
#include "core/preferences/preferences_service.h"

#include "core/l10n/app_l10n.h"

#include <stdexcept>

namespace {

QString key(const char* name) { return QString::fromLatin1(name); }

}  // namespace

PreferencesService::PreferencesService(std::shared_ptr<QSettings> store) : store_(std::move(store)) {}

std::optional<QLocale> PreferencesService::readLocale() const {
    const QVariant value = store_->value(key(localeKey));
    if (!value.isValid()) return std::nullopt;
    return QLocale(value.toString());
}

QCoro::Task<void> PreferencesService::writeLocale(QLocale locale) {
    // Keeps the language but not the region: de_AT is stored as "de".
    write(localeKey, languageCode(locale));
    co_return;
}

ThemeMode PreferencesService::readThemeMode() const {
    // A missing key reads as an empty string, which matches no mode name and so takes the same
    // fallback as an unknown one.
    return themeModeFromName(store_->value(key(themeModeKey)).toString()).value_or(ThemeMode::light);
}

QCoro::Task<void> PreferencesService::writeThemeMode(ThemeMode mode) {
    write(themeModeKey, themeModeName(mode));
    co_return;
}

bool PreferencesService::readGuide() const {
    const QVariant value = store_->value(key(guideDismissedKey));
    if (value.typeId() == QMetaType::Bool) return value.toBool();
    // Text-based stores (INI files) give the boolean back as text.
    return value.typeId() == QMetaType::QString && value.toString() == QLatin1String("true");
}

QCoro::Task<void> PreferencesService::writeGuide(bool value) {
    write(guideDismissedKey, value);
    co_return;
}

DeviceIdentity PreferencesService::readIdentity() const {
    return DeviceIdentity{store_->value(key(identityNameKey)).toString()};
}

void PreferencesService::write(const char* name, const QVariant& value) {
    store_->setValue(key(name), value);
    // setValue may only buffer the value; sync() forces it out, so that a failure shows in
    // status() before this returns.
    store_->sync();
    if (store_->status() != QSettings::NoError)
        throw std::runtime_error(std::string("the preference \"") + name + "\" could not be saved");
}
