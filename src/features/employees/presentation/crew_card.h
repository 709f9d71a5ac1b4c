#pragma once

#include "core/widgets/app_card.h"
#include "features/employees/domain/site_crew.h"
#include "state/container.h"

class AppL10n;
class AppPill;
namespace ui {
class Text;
}  // namespace ui

// One site's crew of a month: the site's name, who worked there, and pills
// with the hours, the number of people and rows and the last day worked.
// Tapping it opens the site's log (of the current month). Updated in place
// by setCrew.
class CrewCard : public AppCard {
    Q_OBJECT
public:
    CrewCard(state::ProviderContainer& container, SiteCrew crew, QWidget* parent = nullptr);

    void setCrew(SiteCrew crew);
    const SiteCrew& crew() const { return crew_; }

    // What the card shows (for tests).
    QString siteName() const;
    QString workersLine() const;
    // The labels of the pills shown, in order.
    QStringList pillLabels() const;

private:
    void render();

    state::Watcher watcher_;
    SiteCrew crew_;
    ui::Text* name_;
    ui::Text* workers_;
    AppPill* hours_;
    AppPill* people_;
    AppPill* entries_;
    AppPill* last_;
};
