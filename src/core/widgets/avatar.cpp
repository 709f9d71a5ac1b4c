/*
 * Paints a round or rounded-square badge and builds the heading row that sets one beside two lines
 * of text. Whether a badge carries an icon or a letter is fixed at construction: a non-empty icon
 * name creates a centred child widget, and painting then skips the letter. Colours are looked up
 * by role at each paint, so a change of theme, tone or letter needs only a repaint.
 */
#include "core/widgets/avatar.h"

#include "core/widgets/title_lines.h"
#include "ui/icons.h"
#include "ui/text.h"
#include "ui/theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

Avatar::Avatar(Options options, QWidget* parent) : QWidget(parent), options_(std::move(options)) {
    setFixedSize(options_.size, options_.size);
    if (!options_.icon.isEmpty()) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        icon_ = new ui::IconView(options_.icon, options_.iconSize, options_.tone.ink, this);
        layout->addWidget(icon_, 0, Qt::AlignCenter);
    }
    ui::onThemeChanged(this, [this] { update(); });
}

void Avatar::setLetter(const QString& letter) {
    letter_ = letter;
    update();
}

void Avatar::setIcon(const QString& name) {
    // A letter avatar has no icon view, so the name is dropped and no icon appears.
    if (icon_) icon_->setName(name);
}

QString Avatar::iconName() const { return icon_ ? icon_->name() : QString(); }

void Avatar::setTone(const Tone& tone) {
    options_.tone = tone;
    // The icon view holds its own colour role and must be told; the letter's ink is read from
    // options_ at the next paint.
    if (icon_) icon_->setRole(tone.ink);
    update();
}

void Avatar::paintEvent(QPaintEvent*) {
    const ui::ThemeData& t = ui::Theme::of();
    const Tone& tone = options_.tone;
    QColor fill = ui::roleColor(t.colorScheme, tone.fill);
    // The fallback is chosen before the opacity is applied, so fillOpacity fades whichever colour
    // is used.
    if (!fill.isValid() && tone.fillFallback) fill = ui::roleColor(t.colorScheme, *tone.fillFallback);
    if (tone.fillOpacity < 1) fill = ui::withOpacity(fill, tone.fillOpacity);

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A radius takes precedence: a badge with both a radius and a ring is painted without the
    // ring.
    if (options_.radius > 0) {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), options_.radius, options_.radius);
        p.fillPath(path, fill);
    } else if (options_.ring) {
        // The pen is centred on the ellipse's edge, so the ellipse shrinks by half its width: a
        // ring 2 wide insets by 1 and its outer edge meets the widget's.
        const qreal half = options_.ringWidth / 2;
        p.setPen(QPen(ui::roleColor(t.colorScheme, *options_.ring), options_.ringWidth));
        p.setBrush(fill);
        p.drawEllipse(QRectF(rect()).adjusted(half, half, -half, -half));
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawEllipse(QRectF(rect()));
    }
    if (icon_ || letter_.isEmpty()) return;
    ui::TextStyle style = ui::roleStyle(t.textTheme, options_.textRole);
    if (options_.textWeight > 0) style = style.withWeight(options_.textWeight);
    if (options_.textSize > 0) style = style.withSize(options_.textSize);
    p.setFont(style.font());
    p.setPen(ui::roleColor(t.colorScheme, tone.ink));
    p.drawText(rect(), Qt::AlignCenter, letter_);
}

PersonHeading addPersonHeading(QBoxLayout* row, QWidget* parent, Avatar::Options avatar) {
    row->setSpacing(14);
    PersonHeading heading{.avatar = new Avatar(std::move(avatar), parent)};
    row->addWidget(heading.avatar, 0, Qt::AlignVCenter);
    const TitleLines texts = titleOverLine(parent, ui::TextRole::titleMedium, ui::TextRole::bodyMedium);
    heading.name = texts.title;
    heading.line = texts.line;
    heading.name->setElide(true);
    heading.line->setElide(true);
    row->addLayout(texts.layout, 1);
    return heading;
}
