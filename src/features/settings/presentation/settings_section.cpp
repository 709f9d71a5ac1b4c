/*
 * Lays out a settings card once and then moves its optional action as the available width changes.
 * The constructor stacks heading, divider and content in column_ and ends with placeAction. After
 * that, event calls placeAction again on resize, show and change of parent. actionInHeading_ and
 * actionGap_ record the last placement, so a repeated call can stop early and a real move can undo
 * it.
 */
#include "features/settings/presentation/settings_section.h"

#include "core/theme/responsive.h"
#include "core/widgets/app_card.h"
#include "ui/icons.h"
#include "ui/text.h"
#include "ui/theme.h"

#include <QEvent>
#include <QFrame>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The 36 x 36 tile behind a section's icon.
class IconTile : public QWidget {
public:
    IconTile(const QString& icon, QWidget* parent) : QWidget(parent) {
        setFixedSize(36, 36);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new ui::IconView(icon, 18, ui::ColorRole::secondary, this), 0, Qt::AlignCenter);
        // The colour is looked up on each paint, so a repaint is enough to follow the theme.
        ui::onThemeChanged(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(ui::roleColor(ui::Theme::of().colorScheme, ui::ColorRole::surfaceContainerHigh));
        p.drawRoundedRect(QRectF(rect()), 8, 8);
    }
};

}  // namespace

SettingsSection::SettingsSection(Options options, QWidget* parent) : QWidget(parent), action_(options.action) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget;
    column_ = new QVBoxLayout(content);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    card_ = new AppCard({.child = content, .insets = {24, 24, 24, 24}, .radius = 16}, this);
    outer->addWidget(card_);

    heading_ = new QHBoxLayout;
    heading_->setSpacing(16);
    heading_->addWidget(new IconTile(options.icon, content), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    title_ = new ui::Text(options.title, ui::TextRole::titleMedium, content);
    title_->setWordWrap(true);
    subtitle_ = new ui::Text(options.subtitle, ui::TextRole::bodySmall, content);
    subtitle_->setColorRole(ui::ColorRole::onSurfaceVariant);
    subtitle_->setWordWrap(true);
    subtitle_->setVisible(!options.subtitle.isEmpty());
    texts->addWidget(title_);
    texts->addWidget(subtitle_);
    heading_->addLayout(texts, 1);
    column_->addLayout(heading_);

    // Reparenting hides a widget in Qt, which is why placeAction ends with show().
    if (action_) action_->setParent(content);
    column_->addSpacing(16);
    auto* divider = new QFrame(content);
    divider->setFrameShape(QFrame::HLine);
    column_->addWidget(divider);
    if (options.child) column_->addWidget(options.child);
    placeAction();
}

void SettingsSection::setTitle(const QString& title) { title_->setText(title); }

void SettingsSection::setSubtitle(const QString& subtitle) {
    subtitle_->setText(subtitle);
    // A hidden label takes no room, so an empty subtitle also drops the 3 px spacing above it.
    subtitle_->setVisible(!subtitle.isEmpty());
}

bool SettingsSection::actionInHeading() const { return action_ && actionInHeading_; }

bool SettingsSection::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::ParentChange: placeAction(); break;
    default: break;
    }
    return QWidget::event(event);
}

void SettingsSection::placeAction() {
    if (!action_) return;
    const bool inHeading = !ResponsiveContext::isCompact(this);
    // Before the first placement the action is in neither layout, so the flag's initial false must
    // not count: on a compact window it would end the call with the action unplaced.
    const bool placed = heading_->indexOf(action_) >= 0 || column_->indexOf(action_) >= 0;
    if (placed && inHeading == actionInHeading_) return;
    heading_->removeWidget(action_);
    column_->removeWidget(action_);
    if (actionGap_) {
        // removeItem leaves the spacer to the caller, so it is deleted here, and the pointer is
        // cleared so a later move can't delete it twice.
        column_->removeItem(actionGap_);
        delete actionGap_;
        actionGap_ = nullptr;
    }
    if (inHeading) {
        heading_->addWidget(action_, 0, Qt::AlignTop);
    } else {
        // Below the heading row, a little apart from it, before the spacing
        // and the divider.
        actionGap_ = new QSpacerItem(0, 12, QSizePolicy::Minimum, QSizePolicy::Fixed);
        // The heading is item 0, so the gap becomes 1 and the action 2, pushing the spacing to 3
        // and the divider to 4.
        column_->insertItem(1, actionGap_);
        column_->insertWidget(2, action_, 0, Qt::AlignLeft);
    }
    actionInHeading_ = inHeading;
    action_->show();
}
