#pragma once

#include "ui/theme_data.h"

#include <QLabel>

// A figure (an amount, an area) in the theme's monospaced style, strong or
// regular, in a colour role; it restyles itself when the theme changes.
class MonoFigure : public QLabel {
    Q_OBJECT
public:
    explicit MonoFigure(bool strong, QWidget* parent = nullptr);
    void setColorRole(ui::ColorRole role);
    // The size in logical pixels instead of the style's own.
    void setPixelSize(qreal size);

private:
    void restyle();
    bool strong_;
    ui::ColorRole role_ = ui::ColorRole::onSurface;
    qreal size_ = 0;
};
