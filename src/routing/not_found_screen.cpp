/*
 * Lays out an icon, a message and a button, centred under an empty bar, and takes both texts from
 * the localisation provider. The widgets are created first with empty texts, then the click is
 * connected, and last the watch fills in the wording. The button leaves the page through the
 * router's "home" route.
 */
#include "routing/not_found_screen.h"

#include "core/l10n/providers.h"
#include "routing/app_router.h"
#include "ui/buttons.h"
#include "ui/icons.h"
#include "ui/text.h"
#include "ui/theme.h"

#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

NotFoundScreen::NotFoundScreen(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), watcher_(container) {
    setObjectName(u"notFoundScreen"_s);
    ui::markSurface(this);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QWidget(this);  // the empty top bar
    bar->setFixedHeight(56);
    layout->addWidget(bar);
    layout->addStretch(1);

    auto* icon = new ui::IconView(u"explore_off"_s, 48, ui::ColorRole::onSurfaceVariant, this);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addSpacing(12);
    message_ = new ui::Text(QString(), ui::TextRole::bodyLarge, this);
    message_->setAlignment(Qt::AlignCenter);
    layout->addWidget(message_, 0, Qt::AlignHCenter);
    layout->addSpacing(24);
    home_ = ui::makeButton(ui::ButtonVariant::text, QString(), {}, 18, this);
    layout->addWidget(home_, 0, Qt::AlignHCenter);
    layout->addStretch(1);

    connect(home_, &QPushButton::clicked, this, [this] {
        // The router is looked up at the click, so building the page does not need it.
        watcher_.read(goRouterProvider)->goNamed(u"home"_s);
    });
    // The callback writes to message_ and home_, so both must exist before it is registered.
    watcher_.watch(appL10nProvider, [this](const AppL10n& l10n) {
        message_->setText(l10n.pick(u"Diese Seite existiert nicht."_s, u"This page does not exist."_s,
                                    u"Kjo faqe nuk ekziston."_s));
        home_->setText(l10n.pick(u"Zur Startseite"_s, u"Go home"_s, u"Shko te kryefaqja"_s));
        // Taken from the text just set, so a screen reader announces the same language as the
        // button shows.
        home_->setAccessibleName(home_->text());
    });
}
