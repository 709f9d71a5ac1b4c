/*
 * Draws a month picker and reports what the user asks for without changing its own state. A click
 * on an arrow or the chip goes to a callback in options_; the owner answers with setMonth or
 * setAllMonths, and refresh then derives every text, tooltip and enabled state from options_ and
 * the current language. Two private widgets paint the frame and the hover fill behind the label.
 */
#include "core/widgets/month_stepper.h"

#include "core/l10n/providers.h"
#include "core/utils/date_format.h"
#include "ui/buttons.h"
#include "ui/controls.h"
#include "ui/icons.h"
#include "ui/text.h"
#include "ui/theme.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// The rounded box that holds the arrows and the label.
class StepperBox final : public QWidget {
public:
    explicit StepperBox(QWidget* parent) : QWidget(parent) {
        setFixedHeight(48);
        ui::onThemeChanged(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ui::ColorScheme& s = ui::Theme::of().colorScheme;
        p.setPen(QPen(s.outline, 1));
        p.setBrush(s.surfaceContainerLowest);
        // The half-pixel inset keeps the 1 px outline inside the widget: at 200 px wide the
        // rectangle runs from 0.5 to 199.5, so the stroke covers the first and last pixel columns
        // instead of being cut in half.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
};

// The tappable middle: rounded 8, holds the icon and the label.
class LabelButton final : public QAbstractButton {
public:
    explicit LabelButton(QWidget* parent) : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(40);
    }
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(120, 40); }
    // Lets the middle shrink to 40 px in a narrow row, less than its icon and text ask for, so
    // that the label gives way before the arrows do.
    QSize minimumSizeHint() const override { return {40, 40}; }

protected:
    void paintEvent(QPaintEvent*) override {
        // The fill shows while the enabled button is hovered, pressed or focused by keyboard;
        // otherwise nothing is painted and the box behind shows through.
        if (!isEnabled() || !(underMouse() || isDown() || ui::hasKeyboardFocus(this))) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(ui::Theme::of().colorScheme.surfaceContainerHigh);
        p.drawRoundedRect(QRectF(rect()), 8, 8);
    }
    // The fill depends on underMouse(), so entering and leaving must each ask for a repaint.
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }
};

}  // namespace

MonthStepper::MonthStepper(state::ProviderContainer& container, Options options, QWidget* parent)
    : QWidget(parent), watcher_(container), options_(std::move(options)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* box = new StepperBox(this);
    auto* inner = new QHBoxLayout(box);
    inner->setContentsMargins(2, 2, 2, 2);
    inner->setSpacing(0);
    previous_ = ui::makeIconButton(u"chevron_left"_s, {}, box);
    connect(previous_, &QToolButton::clicked, this, [this] { step(-1); });
    inner->addWidget(previous_);

    labelButton_ = new LabelButton(box);
    auto* middle = new QHBoxLayout(labelButton_);
    middle->setContentsMargins(8, 0, 8, 0);
    middle->setSpacing(0);
    // This stretch and the one after the label share the spare width, which keeps icon and text
    // centred together.
    middle->addStretch(1);
    calendar_ = new ui::IconView(u"calendar_today"_s, 17, ui::ColorRole::secondary, labelButton_);
    middle->addWidget(calendar_);
    middle->addSpacing(6);
    label_ = new ui::Text({}, ui::TextRole::titleSmall, labelButton_);
    label_->setWeightOverride(600);
    label_->setElide(true);
    label_->setAlignment(Qt::AlignCenter);
    // Clicks on the text go to the button beneath it.
    label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    middle->addWidget(label_, 0);
    middle->addStretch(1);
    connect(labelButton_, &QAbstractButton::clicked, this, [this] {
        if (auto tap = options_.onTapLabel) tap();
    });
    inner->addWidget(labelButton_, 1);

    next_ = ui::makeIconButton(u"chevron_right"_s, {}, box);
    connect(next_, &QToolButton::clicked, this, [this] { step(1); });
    inner->addWidget(next_);
    row->addWidget(box, 1);
    row->addSpacing(8);

    all_ = new ui::Chip({}, this);
    all_->setCheckable(true);
    connect(all_, &QAbstractButton::clicked, this, [this](bool checked) {
        // The click has already flipped the chip, so it is set back to the stored flag before the
        // request goes out. With allMonths false, a click arrives as checked = true, the chip
        // returns to unchecked, and the callback gets true; the chip turns on once the owner calls
        // setAllMonths(true). setChecked does not emit clicked, so this does not loop.
        all_->setChecked(options_.allMonths);  // the screen decides
        if (auto toggled = options_.onAllToggled) toggled(checked);
    });
    row->addWidget(all_, 0, Qt::AlignVCenter);

    watcher_.watch(appL10nProvider, [this](const AppL10n&) { refresh(); });
}

// Does not call onChanged, so the owner can call it from inside that callback.
void MonthStepper::setMonth(QDate month) {
    options_.month = month;
    refresh();
}

void MonthStepper::setAllMonths(bool allMonths) {
    options_.allMonths = allMonths;
    refresh();
}

// Starts from the first of the month so that the callback gets a first day: from 31 March,
// step(-1) reports 1 February. options_.month stays as it is until setMonth. The callback is
// copied to a local, which keeps it alive through the call even if options_ goes away meanwhile.
void MonthStepper::step(int delta) {
    const QDate first(options_.month.year(), options_.month.month(), 1);
    if (auto changed = options_.onChanged) changed(first.addMonths(delta));
}

QString MonthStepper::labelText() const { return label_->sourceText(); }
// Asks for the explicit hidden flag, so the answer also holds before the window is on screen.
bool MonthStepper::showsCalendarIcon() const { return !calendar_->isHidden(); }

void MonthStepper::refresh() {
    const AppL10n l10n = watcher_.read(appL10nProvider);
    const bool all = options_.allMonths;
    const QDate today = QDate::currentDate();
    const bool current = options_.month.year() == today.year() && options_.month.month() == today.month();
    previous_->setToolTip(l10n.pick(u"Vorheriger Monat"_s, u"Previous month"_s, u"Muaji i kaluar"_s));
    previous_->setAccessibleName(previous_->toolTip());
    next_->setToolTip(l10n.pick(u"Nächster Monat"_s, u"Next month"_s, u"Muaji tjetër"_s));
    next_->setAccessibleName(next_->toolTip());
    previous_->setEnabled(!all);
    // With today in May 2025 and any day of May 2025 set, the next arrow is off and the previous
    // one stays on; while all months show, both are off.
    next_->setEnabled(!all && !current);
    labelButton_->setEnabled(!all);
    calendar_->setVisible(!all);
    label_->setText(all ? l10n.pick(u"Alle Monate"_s, u"All months"_s, u"Të gjithë muajt"_s)
                        : monthYearLabel(l10n, options_.month.year(), options_.month.month()));
    labelButton_->setAccessibleName(label_->sourceText());
    all_->setText(l10n.pick(u"Alle"_s, u"All"_s, u"Të gjitha"_s));
    all_->setAccessibleName(all_->text());
    all_->setChecked(all);
    all_->updateGeometry();
}
