/*
 * Lays out one wizard page and refits it to each step. The constructor builds a fixed skeleton
 * once; setOptions, which it calls last and the wizard calls again per step, writes the texts,
 * swaps the body, top action and footer widgets in their slots and shows or hides the optional
 * parts. Clicks go back to the wizard through the callbacks in the stored options. Colours are
 * read while painting, so a theme change needs only a repaint.
 */
#include "core/widgets/wizard_scaffold.h"

#include "ui/buttons.h"
#include "ui/progress.h"
#include "ui/text.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

StepSegments::StepSegments(QWidget* parent) : QWidget(parent) {
    setFixedHeight(3);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    ui::onThemeChanged(this, [this] { update(); });
}

// `current` counts from zero and is not clamped: a negative one leaves the whole row in the
// outline colour, one at or past `count` fills it. A negative count becomes 0, which paints
// nothing.
void StepSegments::setSteps(int count, int current) {
    count_ = std::max(0, count);
    current_ = current;
    update();
}

QList<QColor> StepSegments::segmentColors() const {
    const ui::ColorScheme& s = ui::Theme::of().colorScheme;
    QList<QColor> colors;
    for (int i = 0; i < count_; ++i) colors.append(i <= current_ ? s.primary : s.outline);
    return colors;
}

void StepSegments::paintEvent(QPaintEvent*) {
    // Also keeps the division by count_ below from dividing by zero.
    if (count_ == 0) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QList<QColor> colors = segmentColors();
    // The gaps of 6 come off before the division. At 218 wide with 4 steps: (218 - 18) / 4 = 50,
    // so the segments start at 0, 56, 112 and 168 and the last one ends at 218.
    const qreal w = (width() - 6.0 * (count_ - 1)) / count_;
    for (int i = 0; i < count_; ++i) {
        p.setBrush(colors[i]);
        p.drawRoundedRect(QRectF(i * (w + 6), 0, w, 3), 2, 2);
    }
}

WizardScaffold::WizardScaffold(Options options, QWidget* parent) : QWidget(parent) {
    ui::markSurface(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);

    auto* page = new QWidget();
    auto* centre = new QHBoxLayout(page);
    centre->setContentsMargins(24, 24, 24, 24);
    // The stretches of 0 beside a content stretch of 1 give the column the width first; only what
    // exceeds its maximum goes to the sides. A page 1000 wide has 952 inside the margins: 620 for
    // the column, 332 shared by both sides.
    centre->addStretch(0);
    auto* content = new QWidget(page);
    content->setMaximumWidth(620);
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    centre->addWidget(content, 1, Qt::AlignTop);
    centre->addStretch(0);
    scroll->setWidget(page);

    column_ = new QVBoxLayout(content);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);

    captionRow_ = new QWidget(content);
    auto* caption = new QHBoxLayout(captionRow_);
    caption->setContentsMargins(0, 0, 0, 0);
    stepLabel_ = new ui::Text({}, ui::TextRole::bodyMedium, captionRow_);
    stepLabel_->setColorRole(ui::ColorRole::onSurfaceVariant);
    caption->addWidget(stepLabel_, 1);
    column_->addWidget(captionRow_);
    column_->addSpacing(4);
    title_ = new ui::Text({}, ui::TextRole::displaySmall, content);
    title_->setWordWrap(true);
    column_->addWidget(title_);
    column_->addSpacing(8);
    subtitle_ = new ui::Text({}, ui::TextRole::bodyLarge, content);
    subtitle_->setColorRole(ui::ColorRole::onSurfaceVariant);
    subtitle_->setWordWrap(true);
    column_->addWidget(subtitle_);
    column_->addSpacing(24);
    bodySlot_ = new QVBoxLayout();
    bodySlot_->setContentsMargins(0, 0, 0, 0);
    column_->addLayout(bodySlot_);
    // A widget rather than addSpacing, so that setOptions can hide the gap together with the
    // error; footerGap_ works the same way.
    errorGap_ = new QWidget(content);
    errorGap_->setFixedHeight(12);
    column_->addWidget(errorGap_);
    error_ = new ui::Text({}, ui::TextRole::bodyMedium, content);
    error_->setColorRole(ui::ColorRole::error);
    error_->setWordWrap(true);
    column_->addWidget(error_);
    column_->addSpacing(24);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(0);
    back_ = ui::makeButton(ui::ButtonVariant::text, {}, QStringLiteral("arrow_back"), 17, content);
    // The callback is copied before the call, here and in the two handlers below: it may call
    // setOptions, which replaces options_ and would destroy the function while it runs.
    connect(back_, &QPushButton::clicked, this, [this] {
        if (auto back = options_.onBack) back();
    });
    buttons->addWidget(back_);
    buttons->addStretch(1);
    secondary_ = ui::makeButton(ui::ButtonVariant::text, {}, {}, 18, content);
    connect(secondary_, &QPushButton::clicked, this, [this] {
        if (auto secondary = options_.onSecondary) secondary();
    });
    buttons->addWidget(secondary_);
    buttons->addSpacing(8);
    primary_ = ui::makeButton(ui::ButtonVariant::filled, {}, {}, 18, content);
    connect(primary_, &QPushButton::clicked, this, [this] {
        if (options_.busy) return;
        if (auto primary = options_.onPrimary) primary();
    });
    // The spinner sits in a layout on the button itself, so it appears in the middle of the button
    // once setOptions has cleared the label.
    auto* spinnerBox = new QHBoxLayout(primary_);
    spinnerBox->setContentsMargins(0, 0, 0, 0);
    spinner_ = new ui::CircularProgress(18, 2, primary_);
    spinner_->setColorRole(ui::ColorRole::onSurfaceVariant);
    spinnerBox->addWidget(spinner_, 0, Qt::AlignCenter);
    buttons->addWidget(primary_);
    column_->addLayout(buttons);

    footerGap_ = new QWidget(content);
    footerGap_->setFixedHeight(8);
    column_->addWidget(footerGap_);
    footerSlot_ = new QVBoxLayout();
    footerSlot_->setContentsMargins(0, 0, 0, 0);
    footerSlot_->setSpacing(0);
    column_->addLayout(footerSlot_);
    column_->addSpacing(24);
    segments_ = new StepSegments(content);
    column_->addWidget(segments_);
    column_->addStretch(1);

    ui::onThemeChanged(this, [this] { update(); });
    // Must stay last: setOptions writes to the widgets made above without checking for null.
    setOptions(std::move(options));
}

// Replaces the whole set of options, so a field the caller leaves out falls back to its default
// instead of keeping the last step's value. Widgets that drop out are hidden, not deleted: they
// stay children of the page and can be passed again for a later step.
void WizardScaffold::setOptions(Options options) {
    options_ = std::move(options);
    const Options& o = options_;
    stepLabel_->setText(o.stepLabel);
    title_->setText(o.title);
    subtitle_->setText(o.subtitle);

    // The same body passed again is left alone, so it is not hidden and shown on each call. body_
    // is a QPointer: a body deleted meanwhile reads as null and is not touched.
    if (body_ != o.body) {
        if (body_) {
            bodySlot_->removeWidget(body_);
            body_->hide();
        }
        body_ = o.body;
        if (body_) {
            bodySlot_->addWidget(body_);
            body_->show();
        }
    }
    if (topAction_ != o.topAction) {
        if (topAction_) {
            captionRow_->layout()->removeWidget(topAction_);
            topAction_->hide();
        }
        topAction_ = o.topAction;
        if (topAction_) {
            captionRow_->layout()->addWidget(topAction_);
            topAction_->show();
        }
    }
    errorGap_->setVisible(!o.error.isEmpty());
    error_->setText(o.error);
    error_->setVisible(!o.error.isEmpty());

    // The back button depends on its callback, the secondary one on its label: a secondary
    // callback without a label stays out of reach.
    back_->setVisible(static_cast<bool>(o.onBack));
    back_->setText(o.backLabel);
    back_->setAccessibleName(o.backLabel);
    back_->setEnabled(!o.busy);
    secondary_->setVisible(!o.secondaryLabel.isEmpty());
    secondary_->setText(o.secondaryLabel);
    secondary_->setAccessibleName(o.secondaryLabel);
    secondary_->setEnabled(!o.busy);

    if (o.busy) {
        // Keep the button's width while it shows only the spinner.
        primary_->setMinimumWidth(primary_->sizeHint().width());
        primary_->setText({});
        primary_->setEnabled(false);
        spinner_->show();
    } else {
        primary_->setMinimumWidth(0);
        primary_->setText(o.primaryLabel);
        primary_->setEnabled(true);
        spinner_->hide();
    }
    // Set in both cases, because the busy button has no text from which a screen reader could name
    // it.
    primary_->setAccessibleName(o.primaryLabel);

    for (const QPointer<QWidget>& w : footer_)
        if (w && !o.footer.contains(w.data())) {
            footerSlot_->removeWidget(w);
            w->hide();
        }
    footer_.clear();
    // Adding a widget that the layout already holds moves it to the end, so this loop also sets
    // the order: from {A, B} to {B, C}, A was hidden above, B is moved and C is appended.
    for (QWidget* w : o.footer) {
        footerSlot_->addWidget(w);
        w->show();
        footer_.append(w);
    }
    footerGap_->setVisible(!o.footer.isEmpty());
    segments_->setSteps(o.stepCount, o.currentStep);
}

void WizardScaffold::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ui::Theme::of().scaffoldBackground);
}
