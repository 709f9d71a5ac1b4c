#pragma once

#include <QAbstractButton>
#include <QList>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>

// Width of one tile when `columns` tiles with 8-pixel gaps share `width`.
double choiceTileWidth(double width, int columns);

// A grid of large selectable tiles (icon over label). Three columns from a
// width of 460 (or before it has one), two below. The choice is known by its
// label: the tile whose label equals `selected` is highlighted.
class ChoiceGrid : public QWidget {
    Q_OBJECT
public:
    struct Option {
        QString label;
        QString icon;
    };
    struct Options {
        QList<Option> options;
        std::optional<QString> selected;
        std::function<void(const QString&)> onSelect;
    };
    explicit ChoiceGrid(Options options, QWidget* parent = nullptr);

    void setSelected(std::optional<QString> selected);
    int columns() const { return columns_; }
    QList<QAbstractButton*> tiles() const { return tiles_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int layoutTiles(int width, bool apply) const;

    Options options_;
    QList<QAbstractButton*> tiles_;
    int columns_ = 3;
};
