/*
 * Draws a rounded label whose size follows its text, icon and the theme's font. Measuring, eliding
 * and painting share one text style and the same paddings, so a change to one of them must reach
 * all three. Setters store the new option and then ask for a repaint, and for a new layout where
 * the size may change.
 */
#include "core/widgets/app_pill.h"

#include "core/theme/app_theme.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {
constexpr int pillPadH = 10;
constexpr int pillPadV = 6;
constexpr int iconSize = 13;
constexpr int iconGap = 5;
}  // namespace

PillColors pillColors(PillTone tone, const ui::ColorScheme& s) {
    switch (tone) {
    case PillTone::neutral: return {s.surfaceContainerHigh, s.onSurfaceVariant};
    case PillTone::accent: return {s.secondaryContainer, s.onSecondaryContainer};
    case PillTone::success: return {s.tertiaryContainer, s.onTertiaryContainer};
    case PillTone::danger: return {s.errorContainer, s.onErrorContainer};
    }
    // Reached only by a value outside the enumerators; it gets the neutral colours.
    return {s.surfaceContainerHigh, s.onSurfaceVariant};
}

AppPill::AppPill(Options options, QWidget* parent) : QWidget(parent), options_(std::move(options)) {
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setAccessibleName(options_.label);
    ui::onThemeChanged(this, [this] {
        // A theme may bring another font, so the size hints are asked for again.
        updateGeometry();
        update();
    });
}

void AppPill::setLabel(const QString& label) {
    options_.label = label;
    setAccessibleName(label);
    updateGeometry();
    update();
}

void AppPill::setTone(PillTone tone) {
    options_.tone = tone;
    // Tone changes colours only, so no new layout is needed.
    update();
}

ui::TextStyle AppPill::textStyle() const {
    const ui::ThemeData& t = ui::Theme::of();
    const ui::TextStyle base = options_.mono ? MonoTextStyle::monoStrong(t.textTheme) : t.textTheme.labelMedium;
    return base.withSize(12).withColor(pillColors(options_.tone, t.colorScheme).foreground);
}

QSize AppPill::sizeHint() const {
    const QFontMetricsF fm(textStyle().font());
    qreal w = 2 * pillPadH + fm.horizontalAdvance(options_.label);
    if (!options_.icon.isEmpty()) w += iconSize + iconGap;
    const qreal h = 2 * pillPadV + std::max<qreal>(fm.height(), options_.icon.isEmpty() ? 0 : iconSize);
    return {int(std::ceil(w)), int(std::ceil(h))};
}

// The narrowest useful pill has room for the ellipsis, plus the icon if there is one.
QSize AppPill::minimumSizeHint() const {
    const QFontMetricsF fm(textStyle().font());
    qreal w = 2 * pillPadH + fm.horizontalAdvance(QStringLiteral("…"));
    if (!options_.icon.isEmpty()) w += iconSize + iconGap;
    return {int(std::ceil(w)), sizeHint().height()};
}

QString AppPill::shownText() const {
    const QFontMetricsF fm(textStyle().font());
    qreal room = width() - 2 * pillPadH;
    if (!options_.icon.isEmpty()) room -= iconSize + iconGap;
    // A pill narrower than its paddings would give a negative room, hence the floor of 0.
    return fm.elidedText(options_.label, Qt::ElideRight, std::max<qreal>(0, room));
}

void AppPill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const PillColors c = pillColors(options_.tone, ui::Theme::of().colorScheme);
    p.setPen(Qt::NoPen);
    p.setBrush(c.background);
    p.drawRoundedRect(QRectF(rect()), 8, 8);
    qreal x = pillPadH;
    if (!options_.icon.isEmpty()) {
        ui::paintSymbol(p, QRectF(x, (height() - iconSize) / 2.0, iconSize, iconSize), options_.icon, c.foreground,
                        iconSize);
        x += iconSize + iconGap;
    }
    p.setFont(textStyle().font());
    p.setPen(c.foreground);
    // One pixel wider than the room used for eliding, as slack for fractional text widths.
    p.drawText(QRectF(x, 0, width() - x - pillPadH + 1, height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
               shownText());
}
