#pragma once

#include "core/data/attachment.h"
#include "state/container.h"

#include <QList>
#include <QWidget>

#include <functional>

namespace ui {
class FlowLayout;
}

// Photos as square thumbnails in a wrapping row, 8 pixels apart. A click on
// a thumbnail opens the gallery with all photos at that one. With onRemove
// each thumbnail carries a small close button on its top right corner; a
// trailing view (an add-photo tile) follows the thumbnails when given.
class PhotoGrid : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QList<Attachment> photos;
        std::function<void(const Attachment&)> onRemove;  // optional
        QWidget* trailing = nullptr;                       // optional, taken over by the grid
        int tileSize = 92;
    };
    PhotoGrid(state::ProviderContainer& container, Options options, QWidget* parent = nullptr);

    void setPhotos(QList<Attachment> photos);
    const QList<Attachment>& photos() const { return options_.photos; }
    int tileSize() const { return options_.tileSize; }

private:
    void rebuild();
    void retext();

    state::ProviderContainer& container_;
    state::Watcher watcher_;
    Options options_;
    ui::FlowLayout* layout_;
    QWidget* trailingBox_ = nullptr;
    QList<QWidget*> tiles_;
};
