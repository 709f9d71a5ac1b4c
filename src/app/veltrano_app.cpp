#include "app/veltrano_app.h"

#include "app/qt_texts.h"
#include "app/refresh_on_resume.h"
#include "core/l10n/providers.h"
#include "core/services/native_services.h"
#include "core/theme/app_fonts.h"
#include "core/theme/theme_binding.h"
#include "features/auth/data/providers.h"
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

    auto* binding = new AppThemeBinding(container, this);
    connect(binding, &AppThemeBinding::aboutToChange, this, &VeltranoApp::fadeOutOldLook);
    auto* qtTexts = new QtTexts(this);
    watcher_.watch(appL10nProvider, [qtTexts](const AppL10n& l10n) {
        QLocale::setDefault(l10n.locale());
        qtTexts->use(l10n.localeName());
    });
    // Links of the app's scheme that wait for a listener came for the account
    // signed in now (or the next one); once it signs out they must not reach
    // whoever signs in after it.
    watcher_.watch(currentUserProvider, [this, &container](const std::optional<AppUser>& user) {
        if (signedIn_ && !user) container.read(deepLinksProvider)->dropPending();
        signedIn_ = user.has_value();
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(container.read(goRouterProvider)->view());
}

void VeltranoApp::fadeOutOldLook() {
    if (!isVisible() || fade_) return;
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
