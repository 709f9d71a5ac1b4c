#pragma once

#include "ui/theme_data.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class AppCard;

// One figure of a StatStrip.
struct StatTile {
    QString icon;   // symbol name, shown before the label
    QString label;  // shown in upper case
    QString value;  // the figure, already formatted
    // Colour of the figure; the normal text colour when none. A tertiary
    // tone shows in the secondary colour when the theme has no tertiary one.
    std::optional<ui::ColorRole> tone;
    // Makes the whole tile a button and adds a chevron after the figure.
    std::function<void()> onTap;
};

// A strip of statistic tiles: as many columns as the width holds at 190 per
// tile (2 to 6), tiles of equal width flowing left to right and wrapping, 12
// apart both ways. A figure too long for its tile is drawn smaller, never
// larger. Its height follows its width.
class StatStrip : public QWidget {
    Q_OBJECT
public:
    explicit StatStrip(QList<StatTile> tiles = {}, QWidget* parent = nullptr);

    // Replaces the tiles; tiles already shown are updated in place.
    void setTiles(QList<StatTile> tiles);
    const QList<StatTile>& tiles() const { return tiles_; }

    static int columnsFor(double width);
    static double tileWidthFor(double width);
    int columns() const { return columnsFor(width()); }

    // The card of tile i (for tests).
    AppCard* tileCard(int i) const;
    // Whether tile i shows its chevron; the font size its figure is drawn at.
    bool tileHasChevron(int i) const;
    qreal valueSize(int i) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    class Tile;
    void place();
    int tileHeight() const;

    QList<StatTile> tiles_;
    QList<Tile*> cards_;
};
