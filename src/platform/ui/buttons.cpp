/*
 * Creates push and icon buttons whose colours follow the theme. The variant is stored as a string
 * property, and the icon callback of a push button reads it back together with the current theme
 * whenever it is asked for a colour, so it needs no replacing when either changes.
 */
#include "ui/buttons.h"

#include "ui/icons.h"
#include "ui/theme.h"

#include <QPointer>
#include <QStyle>
#include <QVariant>

namespace ui {
namespace {

// styleOf() and the icon callback compare these strings, so all must change together. A value
// outside the enum counts as text, the same fallback as in styleOf().
const char* variantName(ButtonVariant v) {
    switch (v) {
    case ButtonVariant::filled: return "filled";
    case ButtonVariant::outlined: return "outlined";
    case ButtonVariant::text: return "text";
    }
    return "text";
}

const ButtonStyle& styleOf(const QPushButton* button) {
    const ThemeData& t = Theme::of();
    const QByteArray v = button->property("variant").toByteArray();
    if (v == "filled") return t.filledButton;
    if (v == "outlined") return t.outlinedButton;
    return t.textButton;
}

}  // namespace

void setButtonVariant(QPushButton* button, ButtonVariant variant) {
    button->setProperty("variant", QByteArray(variantName(variant)));
    // Qt style sheets do not re-evaluate property selectors by themselves; unpolishing and
    // polishing makes the new property take effect.
    button->style()->unpolish(button);
    button->style()->polish(button);
    button->update();
}

void setButtonIcon(QPushButton* button, const QString& icon, int iconSize) {
    if (icon.isEmpty()) {
        button->setIcon(QIcon());
        return;
    }
    // An icon can be copied and outlive its button, so the callback holds a QPointer and answers
    // black once the button is gone.
    QPointer<QPushButton> guard(button);
    button->setIcon(symbolIcon(icon, [guard](QIcon::Mode mode) {
        if (!guard) return QColor(Qt::black);
        const ButtonStyle& s = styleOf(guard);
        // Tested before the tone, so a disabled destructive button still looks disabled.
        if (mode == QIcon::Disabled) return s.disabledForeground;
        // A destructive button's icon takes the colour of its text.
        if (guard->property("tone").toByteArray() == "danger") {
            const QByteArray variant = guard->property("variant").toByteArray();
            if (variant == "filled") return Theme::of().colorScheme.onError;
            if (variant == "text") return Theme::of().colorScheme.error;
        }
        return s.foreground;
    }));
    button->setIconSize(QSize(iconSize, iconSize));
}

QPushButton* makeButton(ButtonVariant variant, const QString& text, const QString& icon, int iconSize,
                        QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setProperty("variant", QByteArray(variantName(variant)));
    button->setCursor(Qt::PointingHandCursor);
    button->setAccessibleName(text);
    setButtonIcon(button, icon, iconSize);
    return button;
}

QToolButton* makeIconButton(const QString& icon, const QString& tooltip, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setProperty("variant", QByteArray("icon"));
    button->setIcon(symbolIcon(icon, [](QIcon::Mode mode) {
        const ThemeData& t = Theme::of();
        return mode == QIcon::Disabled ? withOpacity(t.colorScheme.onSurface, 0.38) : t.iconButton.iconColor;
    }));
    button->setIconSize(QSize(24, 24));
    const int side = Theme::of().iconButton.minimumSize;
    button->setFixedSize(side, side);
    button->setToolTip(tooltip);
    // The button has no text, so assistive tools get the tooltip or, failing that, the icon's
    // name.
    button->setAccessibleName(tooltip.isEmpty() ? icon : tooltip);
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoRaise(true);
    return button;
}

}  // namespace ui
