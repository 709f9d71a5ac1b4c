/*
 * A label that takes its font and colour from the theme and can show its text in upper case or
 * shortened with an ellipsis. The style setters store their value and call restyle(), which
 * computes the effective style afresh and writes font, palette and text to the QLabel; a theme
 * change takes the same path. Size hints add the style's line height, and heights of wrapped text
 * are cached by width.
 */
#include "ui/text.h"

#include "ui/theme.h"

#include <QEvent>
#include <QPainter>
#include <QTextDocument>

#include <cmath>

namespace ui {

Text::Text(const QString& text, TextRole role, QWidget* parent) : QLabel(parent), source_(text), role_(role) {
    // The format is set before restyle() hands over the text, so markup in it is shown literally.
    setTextFormat(Qt::PlainText);
    restyle();
    onThemeChanged(this, [this] { restyle(); });
}

void Text::setRole(TextRole role) { role_ = role; restyle(); }
// A fixed colour would win over the role in effectiveStyle(), so it is cleared here.
void Text::setColorRole(ColorRole role) { colorRole_ = role; fixed_ = QColor(); restyle(); }
void Text::setColor(const QColor& color) { fixed_ = color; restyle(); }
void Text::clearColor() { fixed_ = QColor(); colorRole_.reset(); restyle(); }
void Text::setSizeOverride(qreal px) { size_ = px; restyle(); }
void Text::setWeightOverride(int weight) { weight_ = weight; restyle(); }
void Text::setUpperCase(bool upper) { upper_ = upper; restyle(); }

void Text::setElide(bool elide) {
    elide_ = elide;
    // Shortening works on a single line only, so wrapping is turned off, and it stays off when
    // elide is set back to false.
    setWordWrap(false);
    updateGeometry();
    update();
}

void Text::setText(const QString& text) {
    // The text is kept as given, because upper case cannot be undone from what the label holds.
    source_ = text;
    QLabel::setText(upper_ ? text.toUpper() : text);
}

TextStyle Text::effectiveStyle() const {
    const ThemeData& theme = Theme::of();
    TextStyle style = roleStyle(theme.textTheme, role_);
    if (colorRole_) style.color = roleColor(theme.colorScheme, *colorRole_);
    // Later steps win: the text role's colour, then the colour role, then a valid fixed colour.
    if (fixed_.isValid()) style.color = fixed_;
    if (size_) style.size = *size_;
    if (weight_) style.weight = *weight_;
    return style;
}

void Text::restyle() {
    const TextStyle style = effectiveStyle();
    setFont(style.font());
    QPalette p = palette();
    p.setColor(QPalette::WindowText, style.color);
    p.setColor(QPalette::Text, style.color);
    p.setColor(QPalette::Disabled, QPalette::WindowText, withOpacity(style.color, 0.38));
    setPalette(p);
    QLabel::setText(upper_ ? source_.toUpper() : source_);
    updateGeometry();
    update();
}

// A single line is as tall as the role's line height (the font's own line
// spacing when that is taller).
static int lineBox(const Text* text, int natural) {
    if (text->wordWrap()) return natural;
    const TextStyle style = text->effectiveStyle();
    const QMargins m = text->contentsMargins();
    // Rounding up keeps a fraction of the line from being cut: a line height of 19.2 without
    // margins and a natural height of 17 give 20.
    return std::max(natural, int(std::ceil(style.lineHeight())) + m.top() + m.bottom());
}

QSize Text::minimumSizeHint() const {
    if (!elide_) {
        const QSize base = QLabel::minimumSizeHint();
        return {base.width(), lineBox(this, base.height())};
    }
    const QFontMetrics fm(font());
    // An elided text may shrink to the width of its ellipsis, so a long text does not force its
    // layout to be wide.
    return {fm.horizontalAdvance(QStringLiteral("…")) + contentsMargins().left() + contentsMargins().right(),
            lineBox(this, QLabel::sizeHint().height())};
}

QSize Text::sizeHint() const {
    const QSize base = QLabel::sizeHint();
    return {base.width(), lineBox(this, base.height())};
}

// A layout asks a wrapped text for its height at the same few widths again
// and again as it settles, and QLabel lays the text out anew each time (the
// sign-in page's texts cost a tenth of the first window that way). The heights
// are kept for as long as nothing they depend on changes.
void Text::checkMeasured() const {
    // Holds the inputs of the cached heights. Anything else that comes to affect the height must
    // be added here, or stale heights would be returned.
    Measured now{text(),   font(),       int(textFormat()), int(alignment()), indent(),
                 margin(), frameWidth(), logicalDpiY(),     wordWrap(),        contentsMargins(),
                 sizePolicy()};
    if (now == measured_) return;
    measured_ = std::move(now);
    heights_.clear();
}

int Text::heightForWidth(int width) const {
    checkMeasured();
    for (const auto& [w, h] : heights_)
        if (w == width) return h;
    const int height = QLabel::heightForWidth(width);
    // Eight widths are kept. New ones go to the end, so the first is the oldest and is dropped.
    if (heights_.size() == 8) heights_.erase(heights_.begin());
    heights_.emplace_back(width, height);
    return height;
}

void Text::paintEvent(QPaintEvent* event) {
    if (!elide_) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    const QRect area = contentsRect();
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
    // QLabel does not paint here, so the faded colour that restyle() set for the disabled state is
    // chosen by hand.
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(area, int(alignment()) | Qt::TextSingleLine, shown);
}

QString plainToolTip(const QString& text) {
    if (!Qt::mightBeRichText(text)) return text;
    // Tooltips render text that looks like HTML as markup. Escaping it makes "<b>x</b>" appear as
    // typed, and the white space mode keeps its spaces and line breaks.
    return Qt::convertFromPlainText(text, Qt::WhiteSpacePre);
}

QString literalAmpersands(const QString& text) {
    QString out = text;
    // Where a single ampersand marks a shortcut key, as on buttons, "R&D" must be passed as "R&&D"
    // to show as "R&D".
    out.replace(u'&', QStringLiteral("&&"));
    return out;
}

}  // namespace ui
