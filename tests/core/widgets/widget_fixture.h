#pragma once

#include "core/l10n/providers.h"
#include "core/preferences/providers.h"
#include "core/theme/app_theme.h"
#include "ui/theme.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// A container over a throw-away preference file, the light theme applied,
// and a way to switch the language.
class WidgetFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ui::Theme::apply(AppTheme::light());
        store_ = std::make_shared<QSettings>(dir_.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat);
        container_ = std::make_unique<state::ProviderContainer>(
            state::ContainerOptions{.overrides = {sharedPreferencesProvider.overrideWithValue(store_)}});
    }

    state::ProviderContainer& container() { return *container_; }

    void setLanguage(QLocale::Language language) {
        auto task = container_->read(localeControllerProvider.notifier()).set(QLocale(language));
        QCoro::waitFor(std::move(task));
        QTest::qWait(1);  // let watchers hear of it
    }

    QTemporaryDir dir_;
    std::shared_ptr<QSettings> store_;
    std::unique_ptr<state::ProviderContainer> container_;
};
