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
        // Optional: called with the tapped photo's index instead of opening the gallery.
        std::function<void(int)> onOpen;
        // Optional: a small text shown in a thumbnail's bottom left corner
        // (white on black at 70 %); none where it answers an empty text.
        std::function<QString(const Attachment&)> badge;
    };
    PhotoGrid(state::ProviderContainer& container, Options options, QWidget* parent = nullptr);

    void setPhotos(QList<Attachment> photos);
    const QList<Attachment>& photos() const { return options_.photos; }
    int tileSize() const { return options_.tileSize; }
    // The thumbnails in order, and the badge text of one (tests).
    const QList<QWidget*>& tiles() const { return tiles_; }
    QString badgeAt(int index) const;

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
