/*
 * Rebuilds the label's font and colour from the current theme in one restyle step, which the
 * constructor, both setters and a theme change all run.
 */
#include "core/widgets/mono_figure.h"

#include "core/theme/app_theme.h"
#include "ui/theme.h"

MonoFigure::MonoFigure(bool strong, QWidget* parent) : QLabel(parent), strong_(strong) {
    setTextFormat(Qt::PlainText);
    restyle();
    ui::onThemeChanged(this, [this] { restyle(); });
}

void MonoFigure::setColorRole(ui::ColorRole role) {
    role_ = role;
    restyle();
}

void MonoFigure::setPixelSize(qreal size) {
    size_ = size;
    restyle();
}

void MonoFigure::restyle() {
    const ui::ThemeData& t = ui::Theme::of();
    ui::TextStyle style = strong_ ? MonoTextStyle::monoStrong(t.textTheme) : MonoTextStyle::mono(t.textTheme);
    // A size of 0 or less keeps the style's own; setPixelSize(18) overrides it across theme
    // changes.
    if (size_ > 0) style.size = size_;
    setFont(style.font());
    QPalette p = palette();
    p.setColor(QPalette::WindowText, ui::roleColor(t.colorScheme, role_));
    setPalette(p);
}
