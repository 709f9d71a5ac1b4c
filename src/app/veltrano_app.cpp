#include "app/veltrano_app.h"

#include "app/refresh_on_resume.h"
#include "core/l10n/providers.h"
#include "core/preferences/providers.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "routing/app_router.h"
#include "ui/theme.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

VeltranoApp::VeltranoApp(state::ProviderContainer& container, AppLifecycle* lifecycle, QWidget* parent)
    : QWidget(parent), watcher_(container) {
    // The same title in every language.
    setWindowTitle(u"Veltrano"_s);
    setAccessibleName(u"Veltrano"_s);
    resize(1280, 820);
    loadAppFonts();

    if (lifecycle) new RefreshOnResume(lifecycle, this);

    watcher_.watch(themeModeControllerProvider, [this](const ThemeMode&) { applyTheme(themed_); });
    connect(&ui::Theme::instance(), &ui::Theme::platformBrightnessChanged, this, [this] {
        if (watcher_.read(themeModeControllerProvider) == ThemeMode::system) applyTheme(true);
    });
    watcher_.watch(appL10nProvider, [](const AppL10n& l10n) { QLocale::setDefault(l10n.locale()); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(container.read(goRouterProvider)->view());
}

void VeltranoApp::applyTheme(bool animate) {
    const ThemeMode mode = watcher_.read(themeModeControllerProvider);
    ui::Brightness brightness = ui::Theme::instance().platformBrightness();
    if (mode == ThemeMode::light) brightness = ui::Brightness::light;
    if (mode == ThemeMode::dark) brightness = ui::Brightness::dark;

    if (animate && isVisible() && !fade_) {
        // Cross-fade: a picture of the old look fades out over the new one.
        fade_ = new QLabel(this);
        fade_->setPixmap(grab());
        fade_->setGeometry(rect());
        fade_->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* effect = new QGraphicsOpacityEffect(fade_);
        fade_->setGraphicsEffect(effect);
        fade_->show();
        fade_->raise();
        auto* animation = new QPropertyAnimation(effect, "opacity", fade_);
        animation->setDuration(200);
        animation->setEasingCurve(QEasingCurve::Linear);
        animation->setStartValue(1.0);
        animation->setEndValue(0.0);
        connect(animation, &QPropertyAnimation::finished, fade_, &QObject::deleteLater);
        animation->start();
    }
    ui::Theme::apply(AppTheme::forBrightness(brightness));
    themed_ = true;
}
