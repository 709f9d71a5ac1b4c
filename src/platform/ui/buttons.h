#pragma once

#include <QPushButton>
#include <QToolButton>

namespace ui {

enum class ButtonVariant { filled, outlined, text };

// A push button in one of the theme's button styles, with an optional
// symbol icon (`iconSize` px) in the button's text colour.
QPushButton* makeButton(ButtonVariant variant, const QString& text, const QString& icon = {}, int iconSize = 18,
                        QWidget* parent = nullptr);
// Re-styles an existing push button.
void setButtonVariant(QPushButton* button, ButtonVariant variant);
void setButtonIcon(QPushButton* button, const QString& icon, int iconSize = 18);

// A 44 x 44 icon button (icon 24 in on surface variant); the tooltip is also
// its accessible name.
QToolButton* makeIconButton(const QString& icon, const QString& tooltip, QWidget* parent = nullptr);

}  // namespace ui
