#pragma once

#include "ui/theme_data.h"

#include <QIcon>
#include <QWidget>

#include <functional>

class QPainter;

// Icons from the two symbol fonts, named as the fonts name them
// ("arrow_back", "calendar_today", "cloud_off"): the fonts turn the name into
// one glyph. Outlined icons come from Material Symbols Outlined, filled ones
// from Material Icons. The app registers the loaded families once with
// setIconFamilies.

namespace ui {

enum class IconStyle { outlined, filled };

void setIconFamilies(const QString& outlined, const QString& filled);
QString iconFamily(IconStyle style);
QFont iconFont(qreal sizePx, IconStyle style = IconStyle::outlined);

// Paints the icon centred in `box`, `sizePx` high.
void paintSymbol(QPainter& painter, const QRectF& box, const QString& name, const QColor& color, qreal sizePx,
                 IconStyle style = IconStyle::outlined);

// A QIcon that draws the symbol at any size; its colour is asked for each
// time it paints, so it follows theme changes and the disabled state.
using IconColor = std::function<QColor(QIcon::Mode)>;
QIcon symbolIcon(const QString& name, IconColor color, IconStyle style = IconStyle::outlined);
// Colour from a role of the current theme; disabled: on surface at 38 %.
QIcon symbolIcon(const QString& name, ColorRole role, IconStyle style = IconStyle::outlined);

// A fixed-size view of one icon in a colour role of the current theme.
class IconView : public QWidget {
    Q_OBJECT
public:
    IconView(const QString& name, qreal sizePx, ColorRole role, QWidget* parent = nullptr);

    QString name() const { return name_; }
    void setName(const QString& name);
    void setRole(ColorRole role);
    void setColor(const QColor& color);  // a fixed colour instead of a role
    void setIconStyle(IconStyle style);
    QColor color() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString name_;
    qreal size_;
    ColorRole role_;
    QColor fixed_;
    IconStyle style_ = IconStyle::outlined;
};

}  // namespace ui
