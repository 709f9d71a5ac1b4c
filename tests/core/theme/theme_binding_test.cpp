/*
 * Checks how the stored theme setting and the platform's brightness together choose the theme that
 * ui::Theme holds for the whole process. A setting goes from the preferences store through the
 * provider container to AppThemeBinding, which applies the result and signals aboutToChange before
 * a visible change.
 */
#include "core/preferences/providers.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme_binding.h"
#include "ui/theme.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

TEST(ThemeBinding, BrightnessForMode) {
    using B = ui::Brightness;
    EXPECT_EQ(brightnessFor(ThemeMode::light, B::dark), B::light);
    EXPECT_EQ(brightnessFor(ThemeMode::dark, B::light), B::dark);
    EXPECT_EQ(brightnessFor(ThemeMode::system, B::dark), B::dark);
    EXPECT_EQ(brightnessFor(ThemeMode::system, B::light), B::light);
}

TEST(ThemeBinding, FollowsTheSettingAndThePlatform) {
    QTemporaryDir dir;
    auto store = std::make_shared<QSettings>(dir.filePath(QStringLiteral("p.ini")), QSettings::IniFormat);
    // Written before the container and the binding exist, so that the binding starts out dark.
    store->setValue(QStringLiteral("theme_mode"), QStringLiteral("dark"));
    state::ProviderContainer container(
        state::ContainerOptions{.overrides = {sharedPreferencesProvider.overrideWithValue(store)}});
    AppThemeBinding binding(container);
    // The spy is attached after the binding has applied dark, so that first theme is not counted.
    QSignalSpy changing(&binding, &AppThemeBinding::aboutToChange);
    EXPECT_EQ(ui::Theme::of().brightness, ui::Brightness::dark);

    QCoro::waitFor(container.read(themeModeControllerProvider.notifier()).set(ThemeMode::light));
    // The new theme may arrive through the event loop, so the test polls for up to a second.
    EXPECT_TRUE(QTest::qWaitFor([] { return ui::Theme::of().brightness == ui::Brightness::light; }, 1000));
    EXPECT_EQ(changing.count(), 1);

    // "system" takes the platform's brightness.
    QCoro::waitFor(container.read(themeModeControllerProvider.notifier()).set(ThemeMode::system));
    QTest::qWait(5);
    EXPECT_EQ(ui::Theme::of().brightness, ui::Theme::instance().platformBrightness());
    // The offscreen platform is light: nothing changed, so no fade.
    EXPECT_EQ(changing.count(), 1);
}

TEST(ThemeHost, APlatformThemeChangeKeepsTheAppPalette) {
    ui::Theme::apply(AppTheme::dark());
    // Read while the app shows dark: a brightness taken from the app's own palette would be dark
    // here and fail the light check below.
    const ui::Brightness before = ui::Theme::instance().platformBrightness();
    QEvent change(QEvent::ThemeChange);
    QApplication::sendEvent(qApp, &change);
    QTest::qWait(5);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window).rgba(), 0xFF0A1220u);
    // The offscreen platform is light whatever the app shows.
    EXPECT_EQ(ui::Theme::instance().platformBrightness(), before);
    EXPECT_EQ(before, ui::Brightness::light);
    // The theme outlives this test, so light is put back for the tests that follow.
    ui::Theme::apply(AppTheme::light());
}

}  // namespace
