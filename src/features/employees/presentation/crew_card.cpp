/*
 * Builds the card's widgets once, without texts, and fills them in from the stored crew. All texts
 * are set in render, which runs for a language change and for a new crew, so neither rebuilds a
 * widget. The accessors at the end read back from the widgets, not from the crew.
 */
#include "features/employees/presentation/crew_card.h"

#include "core/l10n/providers.h"
#include "core/utils/date_format.h"
#include "core/utils/duration_format.h"
#include "core/widgets/app_pill.h"
#include "routing/app_router.h"
#include "ui/flow_layout.h"
#include "ui/icons.h"
#include "ui/text.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The 44 x 44 rounded square with the location pin.
class PinSquare final : public QWidget {
public:
    explicit PinSquare(QWidget* parent) : QWidget(parent) {
        setFixedSize(44, 44);
        // The colours are looked up at each paint, so a repaint is all that a theme change needs.
        ui::onThemeChanged(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ui::ColorScheme& s = ui::Theme::of().colorScheme;
        p.setPen(Qt::NoPen);
        p.setBrush(s.secondaryContainer);
        p.drawRoundedRect(QRectF(rect()), 12, 12);
        ui::paintSymbol(p, QRectF(rect()), u"location_on"_s, s.onSecondaryContainer, 22);
    }
};

}  // namespace

CrewCard::CrewCard(state::ProviderContainer& container, SiteCrew crew, QWidget* parent)
    : AppCard({.insets = {16, 14, 12, 14}, .radius = 16}, parent), watcher_(container), crew_(std::move(crew)) {
    // The site id is read from crew_ at the tap, so after setCrew the card opens the new site.
    setOnTap([this] {
        // No year or month: the site's log opens on the current month.
        watcher_.read(goRouterProvider)->goNamed(u"site"_s, {{u"siteId"_s, crew_.site.id}});
    });
    auto* row = new QHBoxLayout;
    row->setSpacing(14);
    contentLayout()->addLayout(row);
    row->addWidget(new PinSquare(this), 0, Qt::AlignTop);

    auto* middle = new QVBoxLayout;
    middle->setSpacing(4);
    name_ = new ui::Text({}, ui::TextRole::titleMedium, this);
    // A long site name is cut to one line, while the workers' line below wraps and makes the card
    // taller.
    name_->setElide(true);
    name_->setObjectName(u"crewSite"_s);
    middle->addWidget(name_);
    workers_ = new ui::Text({}, ui::TextRole::bodySmall, this);
    workers_->setColorRole(ui::ColorRole::onSurfaceVariant);
    workers_->setWordWrap(true);
    workers_->setObjectName(u"crewWorkers"_s);
    middle->addWidget(workers_);
    middle->addSpacing(4);
    auto* pills = new QWidget(this);
    auto* flow = new ui::FlowLayout(pills, 6, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    hours_ = new AppPill({.icon = u"schedule"_s, .tone = PillTone::success, .mono = true}, pills);
    people_ = new AppPill({.icon = u"group"_s, .tone = PillTone::neutral}, pills);
    entries_ = new AppPill({.tone = PillTone::neutral}, pills);
    last_ = new AppPill({.icon = u"calendar_today"_s, .tone = PillTone::neutral}, pills);
    for (AppPill* pill : {hours_, people_, entries_, last_}) flow->addWidget(pill);
    middle->addWidget(pills);
    // The stretch gives the middle column all spare width, which keeps the chevron at the right
    // edge.
    row->addLayout(middle, 1);

    auto* chevron = new ui::IconView(u"chevron_right"_s, 22, ui::ColorRole::onSurfaceVariant, this);
    // Without this the icon could take the press itself; now it falls through to the card and its
    // tap handler.
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(chevron, 0, Qt::AlignVCenter);

    // Comes last because render writes to the labels and pills created above.
    watcher_.watch(appL10nProvider, [this](const AppL10n&) { render(); });
}

void CrewCard::setCrew(SiteCrew crew) {
    crew_ = std::move(crew);
    // The language watch does not notice a new crew, so the texts are refreshed here.
    render();
}

void CrewCard::render() {
    const AppL10n l10n = watcher_.read(appL10nProvider);
    name_->setText(crew_.site.name);
    // A dash stands in when no worker is named, so the line is not left empty.
    workers_->setText(crew_.workers.isEmpty() ? u"—"_s : crew_.workers.join(u" · "_s));
    hours_->setLabel(formatHoursMinutes(crew_.totalMinutes, l10n));
    people_->setLabel(l10n.count(crew_.workers.size(), {u"1 Person"_s, u"{n} Personen"_s},
                                 {u"1 person"_s, u"{n} people"_s}, {u"1 person"_s, u"{n} persona"_s}));
    entries_->setLabel(l10n.count(crew_.entryCount, {u"1 Eintrag"_s, u"{n} Einträge"_s},
                                  {u"1 entry"_s, u"{n} entries"_s}, {u"1 hyrje"_s, u"{n} hyrje"_s}));
    if (crew_.lastWorked)
        last_->setLabel(l10n.pick(u"Zuletzt"_s, u"Last"_s, u"Së fundi"_s) + u" "_s +
                        formatShortDate(l10n, *crew_.lastWorked));
    // A crew without a date hides the pill. Its label may still hold the date of an earlier crew,
    // which is why pillLabels must skip hidden pills.
    last_->setVisible(crew_.lastWorked.has_value());
    setAccessibleName(crew_.site.name);
}

QString CrewCard::siteName() const { return name_->sourceText(); }
QString CrewCard::workersLine() const { return workers_->sourceText(); }

QStringList CrewCard::pillLabels() const {
    QStringList out;
    for (AppPill* pill : {hours_, people_, entries_, last_})
        if (!pill->isHidden()) out << pill->label();
    return out;
}
