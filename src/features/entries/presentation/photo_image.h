#pragma once

#include "core/data/attachment.h"

#include <QImage>
#include <QWidget>

#include <optional>

// How a picture fills its box.
enum class BoxFit {
    fill,       // stretched to the box
    contain,    // as large as fits, whole
    cover,      // as small as covers the box, cut at the edges
    fitWidth,   // as wide as the box
    fitHeight,  // as high as the box
    none,       // its own size, centred
    scaleDown,  // contain, but never enlarged
};

// Where a picture of `image` size lands in `box` under `fit` (centred).
QRectF fittedRect(QSizeF image, const QRectF& box, BoxFit fit);

// One photo: decoded from its bytes, else loaded from its URL, else (or when
// either fails) the broken-image placeholder. While a changed picture
// loads, the previous one stays visible; a picture loading from its URL
// shows nothing until it arrives.
class PhotoImage : public QWidget {
    Q_OBJECT
public:
    // `width` / `height`: a fixed size in that direction; without them the
    // view takes the room its layout gives it.
    explicit PhotoImage(Attachment attachment, std::optional<int> width = std::nullopt,
                        std::optional<int> height = std::nullopt, BoxFit fit = BoxFit::cover,
                        QWidget* parent = nullptr);

    void setAttachment(Attachment attachment);
    const Attachment& attachment() const { return attachment_; }
    BoxFit fit() const { return fit_; }
    // Rounds the corners of what is painted (tiles of the photo grid).
    void setCornerRadius(qreal radius);

    // What the view shows now.
    enum class State { empty, picture, placeholder };
    State state() const { return state_; }
    const QImage& picture() const { return picture_; }

    QSize sizeHint() const override;

Q_SIGNALS:
    // The picture or the placeholder is shown after a load.
    void settled();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void startLoad();

    Attachment attachment_;
    std::optional<int> width_, height_;
    BoxFit fit_;
    qreal radius_ = 0;
    QImage picture_;
    State state_ = State::empty;
    int generation_ = 0;
};
