/*
 * Shows one attachment's picture, fitted into the widget and clipped to its outline. Each new
 * attachment starts a load that ends at once with a cached picture or, without a source, the
 * placeholder; otherwise a coroutine stores the result later. A counter raised with each load
 * tells the coroutine whether its result is still wanted. Painting just reads the state and the
 * picture left by the latest step.
 */
#include "features/entries/presentation/photo_image.h"

#include "features/entries/presentation/photo_loader.h"

#include "async/task.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace {

constexpr qreal kPlaceholderIconSize = 24;

// Thumbnails are views no larger than this on either side.
constexpr int kThumbnailBox = 200;

}  // namespace

QRectF fittedRect(QSizeF image, const QRectF& box, BoxFit fit) {
    // Empty sizes are turned away here because fitWidth and fitHeight divide by the picture's
    // sides.
    if (image.isEmpty() || box.isEmpty()) return box;
    QSizeF size = image;
    switch (fit) {
    case BoxFit::fill: size = box.size(); break;
    case BoxFit::contain: size = image.scaled(box.size(), Qt::KeepAspectRatio); break;
    case BoxFit::cover: size = image.scaled(box.size(), Qt::KeepAspectRatioByExpanding); break;
    case BoxFit::fitWidth: size = image * (box.width() / image.width()); break;
    case BoxFit::fitHeight: size = image * (box.height() / image.height()); break;
    case BoxFit::none: break;
    case BoxFit::scaleDown:
        if (image.width() > box.width() || image.height() > box.height())
            size = image.scaled(box.size(), Qt::KeepAspectRatio);
        break;
    }
    // A picture of 400 x 200 in a 100 x 100 box becomes 100 x 50 at (0, 25) with contain and 200 x
    // 100 at (-50, 0) with cover; paintEvent's clip cuts what lies outside.
    QRectF r(QPointF(0, 0), size);
    r.moveCenter(box.center());
    return r;
}

PhotoImage::PhotoImage(Attachment attachment, std::optional<int> width, std::optional<int> height, BoxFit fit,
                       QWidget* parent)
    : QWidget(parent), width_(width), height_(height), fit_(fit) {
    if (width_) setFixedWidth(*width_);
    if (height_) setFixedHeight(*height_);
    setSizePolicy(width_ ? QSizePolicy::Fixed : QSizePolicy::Expanding,
                  height_ ? QSizePolicy::Fixed : QSizePolicy::Expanding);
    ui::onThemeChanged(this, [this] { update(); });
    // Comes last because startLoad reads the fixed sizes to choose the level of detail.
    setAttachment(std::move(attachment));
}

void PhotoImage::setAttachment(Attachment attachment) {
    attachment_ = std::move(attachment);
    startLoad();
}

void PhotoImage::setCornerRadius(qreal radius) {
    radius_ = radius;
    update();
}

// A fixed direction keeps its size; a free one follows the picture, or 96 until there is one.
QSize PhotoImage::sizeHint() const {
    const QSize natural = picture_.isNull() ? QSize(96, 96) : picture_.size();
    return {width_.value_or(natural.width()), height_.value_or(natural.height())};
}

void PhotoImage::startLoad() {
    // Raised before any early return, so that a load still running for the previous attachment
    // cannot overwrite what is set here.
    const int generation = ++generation_;
    const std::optional<photo_loader::Source> source = photo_loader::sourceOf(attachment_);
    if (!source) {
        picture_ = QImage();
        state_ = State::placeholder;
        update();
        Q_EMIT settled();
        return;
    }
    // Both sides must be fixed and small: 92 x 92 loads a thumbnail, while 300 x 92 or a view
    // without a fixed height loads the full picture.
    const bool thumbnail = width_ && height_ && *width_ <= kThumbnailBox && *height_ <= kThumbnailBox;
    const auto detail = thumbnail ? photo_loader::Detail::thumbnail : photo_loader::Detail::full;
    if (QImage hit = photo_loader::cached(*source, detail); !hit.isNull()) {
        picture_ = std::move(hit);
        state_ = State::picture;
        update();
        return;
    }
    // Bytes being decoded keep the previous picture in view; a URL shows
    // nothing until its picture arrives.
    if (!source->bytes) {
        picture_ = QImage();
        state_ = State::empty;
        update();
    }
    QPointer<PhotoImage> self = this;
    // The lambda captures nothing and takes its values as parameters: the coroutine keeps those in
    // its own frame, while the lambda object is gone after this statement.
    async::spawn(
        [](QPointer<PhotoImage> self, int generation, photo_loader::Source source,
           photo_loader::Detail detail) -> QCoro::Task<void> {
            auto loading = photo_loader::load(std::move(source), detail);
            QImage image = co_await std::move(loading);
            // After the wait the widget may be deleted or may have started a newer load; in both
            // cases the result is dropped.
            if (!self || self->generation_ != generation) co_return;
            self->picture_ = std::move(image);
            self->state_ = self->picture_.isNull() ? State::placeholder : State::picture;
            // The size hint depends on the picture in directions that are not fixed, so the layout
            // has to ask again.
            self->updateGeometry();
            self->update();
            Q_EMIT self->settled();
        }(self, generation, *source, detail),
        QStringLiteral("photo loading failed"), QStringLiteral("photos"));
}

void PhotoImage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box = rect();
    if (radius_ > 0) {
        QPainterPath clip;
        clip.addRoundedRect(box, radius_, radius_);
        painter.setClipPath(clip);
    } else {
        painter.setClipRect(box);
    }
    if (state_ == State::picture) {
        painter.drawImage(fittedRect(picture_.size(), box, fit_), picture_);
    } else if (state_ == State::placeholder) {
        // The icon shrinks with a small box: 24 in a 92 x 92 view, 16 in one of 16 x 40.
        const qreal size = std::min({kPlaceholderIconSize, box.width(), box.height()});
        ui::paintSymbol(painter, box, QStringLiteral("broken_image"), ui::Theme::of().colorScheme.onSurfaceVariant,
                        size);
    }
}
