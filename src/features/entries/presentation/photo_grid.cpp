/*
 * Lays out one fixed-size tile per attachment in a flow layout and builds all tiles anew when
 * setPhotos brings another list. A left click on a picture goes to the caller's onOpen if there is
 * one, otherwise it starts the gallery as a separate task; a click on the close button is passed
 * to onRemove, which leaves the list itself unchanged. New tiles have no accessible names yet, so
 * retext has to run after rebuild and again when the language changes.
 */
#include "features/entries/presentation/photo_grid.h"

#include "core/l10n/providers.h"
#include "features/entries/presentation/photo_gallery.h"
#include "features/entries/presentation/photo_image.h"
#include "features/entries/presentation/tonal_icon_button.h"

#include "async/task.h"
#include "ui/flow_layout.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int kSpacing = 8;
constexpr int kRadius = 10;
// The close button reaches this far beyond the tile's top and right edges.
constexpr int kOverhang = 6;
constexpr int kCloseButton = 32;
constexpr int kCloseIcon = 16;

// A small white text on black at 70 % in a capsule.
class CountBadge : public QWidget {
public:
    // The badge does not size itself: setBadge reads sizeHint() after each new text and sets the
    // geometry from it.
    explicit CountBadge(QWidget* parent) : QWidget(parent) {}
    void setText(const QString& text) {
        text_ = text;
        setAccessibleName(text);
        update();
    }
    QString text() const { return text_; }
    // Shared by sizeHint() and paintEvent(), so that the text is measured in the font it is drawn
    // with.
    QFont badgeFont() const {
        QFont f = font();
        f.setPixelSize(11);
        f.setWeight(QFont::DemiBold);
        return f;
    }
    QSize sizeHint() const override {
        const QFontMetricsF fm(badgeFont());
        const int h = int(std::ceil(fm.height())) + 4;
        // Never narrower than high, so a very short text gets a circle. With a font height of 13,
        // h is 17; a text 3.4 wide gives 4 + 12 = 16 and is widened to 17.
        return {std::max(int(std::ceil(fm.horizontalAdvance(text_))) + 12, h), h};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        p.fillPath(path, QColor(0, 0, 0, 179));
        p.setFont(badgeFont());
        p.setPen(Qt::white);
        p.drawText(rect(), Qt::AlignCenter, text_);
    }

private:
    QString text_;
};

// One thumbnail. With a close button the tile widget is larger than the
// picture by the overhang at the top and the right, so that the button is
// not cut off; the grid's spacing shrinks by as much.
class PhotoTile : public QWidget {
public:
    PhotoTile(const Attachment& photo, int size, bool removable, std::function<void()> onOpen, QWidget* parent)
        : QWidget(parent), onOpen_(std::move(onOpen)) {
        const int extra = removable ? kOverhang : 0;
        // A removable tile of size 92 is 98 x 98 with the picture at (0, 6). The close button then
        // starts at x = 98 - 32 = 66 and ends 6 pixels to the right of the picture.
        setFixedSize(size + extra, size + extra);
        image_ = new PhotoImage(photo, size, size, BoxFit::cover, this);
        image_->setCornerRadius(kRadius);
        // Mouse events pass through the picture to the tile, which handles the click in
        // mouseReleaseEvent.
        image_->setAttribute(Qt::WA_TransparentForMouseEvents);
        image_->move(0, extra);
        setCursor(Qt::PointingHandCursor);
        if (removable) {
            close_ = new TonalIconButton(u"close"_s, kCloseIcon, kCloseButton, this);
            close_->setObjectName(u"photoRemove"_s);
            close_->move(width() - kCloseButton, 0);
            close_->raise();
        }
    }

    PhotoImage* image() const { return image_; }
    TonalIconButton* closeButton() const { return close_; }

    // Creates the badge at the first call and reuses it later; an empty text hides it.
    void setBadge(const QString& text) {
        if (!badge_) {
            badge_ = new CountBadge(this);
            badge_->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
        badge_->setText(text);
        const QSize size = badge_->sizeHint();
        const QRect image = image_->geometry();
        // QRect::bottom() is the last row inside the rectangle, hence the + 1. For a picture 92
        // high at y = 0 and a badge 17 high, the top is 91 + 1 - 6 - 17 = 69.
        badge_->setGeometry(image.left() + 6, image.bottom() + 1 - 6 - size.height(), size.width(), size.height());
        badge_->setVisible(!text.isEmpty());
        badge_->raise();
        // The badge was just raised above its siblings, so the close button has to go back on top.
        if (close_) close_->raise();
    }
    QString badge() const { return badge_ ? badge_->text() : QString(); }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // A release outside the picture, in the overhang or after dragging away, opens nothing.
        if (event->button() == Qt::LeftButton && image_->geometry().contains(event->position().toPoint()) && onOpen_)
            onOpen_();
    }

private:
    std::function<void()> onOpen_;
    CountBadge* badge_ = nullptr;
    PhotoImage* image_;
    TonalIconButton* close_ = nullptr;
};

}  // namespace

PhotoGrid::PhotoGrid(state::ProviderContainer& container, Options options, QWidget* parent)
    : QWidget(parent), container_(container), watcher_(container), options_(std::move(options)) {
    // Tiles with a close button already bring 6 pixels of the gap: 98 + 2 is the same step as 92 +
    // 8.
    const int spacing = options_.onRemove ? kSpacing - kOverhang : kSpacing;
    layout_ = new ui::FlowLayout(this, spacing, spacing);
    layout_->setContentsMargins(0, 0, 0, 0);
    if (options_.trailing) {
        // Level with the pictures, below the close buttons' overhang.
        trailingBox_ = new QWidget(this);
        auto* box = new QVBoxLayout(trailingBox_);
        box->setContentsMargins(0, options_.onRemove ? kOverhang : 0, 0, 0);
        box->addWidget(options_.trailing);
    }
    rebuild();
    watcher_.watch(appL10nProvider, [this](const AppL10n&) { retext(); });
}

// The order matters: rebuild makes the tiles that retext then names.
void PhotoGrid::setPhotos(QList<Attachment> photos) {
    options_.photos = std::move(photos);
    rebuild();
    retext();
}

void PhotoGrid::rebuild() {
    for (QWidget* tile : std::as_const(tiles_)) {
        layout_->removeWidget(tile);
        // Deletion waits for the event loop because a tile's own click may have led here through
        // onRemove or onOpen, and its handler is still running.
        tile->deleteLater();
    }
    tiles_.clear();
    // The trailing box is kept, but taken out and added again at the end so that it stays behind
    // the new tiles.
    if (trailingBox_) layout_->removeWidget(trailingBox_);
    const bool removable = bool(options_.onRemove);
    for (int i = 0; i < options_.photos.size(); ++i) {
        const Attachment photo = options_.photos[i];
        QPointer<PhotoGrid> self = this;
        auto* tile = new PhotoTile(
            photo, options_.tileSize, removable,
            [self, i] {
                if (!self) return;
                if (self->options_.onOpen) return self->options_.onOpen(i);
                async::spawn(showPhotoGallery(self->container_, self, self->options_.photos, i),
                             u"photo gallery failed"_s, u"photos"_s);
            },
            this);
        if (TonalIconButton* close = tile->closeButton())
            connect(close, &QAbstractButton::clicked, this, [this, photo] {
                if (options_.onRemove) options_.onRemove(photo);
            });
        if (options_.badge) tile->setBadge(options_.badge(photo));
        tiles_.append(tile);
        layout_->addWidget(tile);
    }
    if (trailingBox_) layout_->addWidget(trailingBox_);
}

QString PhotoGrid::badgeAt(int index) const {
    if (index < 0 || index >= tiles_.size()) return {};
    // The cast holds because rebuild appends nothing but PhotoTile objects to tiles_.
    return static_cast<PhotoTile*>(tiles_[index])->badge();
}

void PhotoGrid::retext() {
    const AppL10n l10n = watcher_.read(appL10nProvider);
    for (int i = 0; i < tiles_.size(); ++i) {
        auto* tile = static_cast<PhotoTile*>(tiles_[i]);
        tile->setAccessibleName(u"%1 %2"_s.arg(l10n.pick(u"Foto"_s, u"Photo"_s, u"Foto"_s)).arg(i + 1));
        if (TonalIconButton* close = tile->closeButton()) {
            const QString text = l10n.pick(u"Foto entfernen"_s, u"Remove photo"_s, u"Hiq foton"_s);
            close->setAccessibleName(text);
            close->setToolTip(text);
        }
    }
}
