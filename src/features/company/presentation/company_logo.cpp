/*
 * Draws a square with the firm's picture, or a dashed box with a letter or an icon when there is
 * none. setLogo() answers from the photo loader's cache or starts decode(); both paths lead to
 * refresh(), which selects what is visible, and paintEvent() paints the picture. A generation
 * number ties each decode to the logo that asked for it, so a late result is dropped.
 */
#include "features/company/presentation/company_logo.h"

#include "async/task.h"
#include "core/widgets/dashed_box.h"
#include "features/entries/presentation/photo_loader.h"
#include "ui/icons.h"
#include "ui/text.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

CompanyLogo::CompanyLogo(const std::optional<QByteArray>& logo, const QString& name, int size, QWidget* parent)
    : QWidget(parent), size_(size) {
    setFixedSize(size, size);
    auto* inner = new QWidget;
    auto* innerLayout = new QStackedLayout(inner);
    letter_ = new ui::Text(QString(), ui::TextRole::titleLarge);
    letter_->setColorRole(ui::ColorRole::onSurfaceVariant);
    letter_->setAlignment(Qt::AlignCenter);
    icon_ = new ui::IconView(u"image"_s, 0.4 * size, ui::ColorRole::onSurfaceVariant);
    auto* iconHolder = new QWidget;
    auto* iconLayout = new QVBoxLayout(iconHolder);
    iconLayout->setContentsMargins(0, 0, 0, 0);
    iconLayout->addWidget(icon_, 0, Qt::AlignCenter);
    // refresh() relies on this order: index 0 is the letter, index 1 the icon.
    innerLayout->addWidget(letter_);
    innerLayout->addWidget(iconHolder);
    box_ = new DashedBox({.child = inner, .insets = {}, .radius = 16}, this);
    box_->setGeometry(0, 0, size, size);
    // Set before setLogo(), whose refresh() reads it for the letter and the accessible name.
    name_ = name;
    setLogo(logo);
}

namespace {

// The logo's picture as the photo loader takes it: the same bytes always
// have the same key, so a profile published again finds it decoded.
photo_loader::Source logoSource(const QByteArray& logo) {
    // Length, then hash in hexadecimal: 5 bytes with the hash 255 give "logo:5:ff".
    return {QStringLiteral("logo:%1:%2").arg(logo.size()).arg(qHash(logo), 0, 16), logo, {}};
}

}  // namespace

void CompanyLogo::setLogo(const std::optional<QByteArray>& logo) {
    // Raised before any branch, so that every call outdates a decode still under way. If logo 3 is
    // decoding and the logo is then removed, the count is 4 and the result for 3 is discarded.
    const int generation = ++generation_;
    if (!logo || logo->isEmpty()) {
        image_ = QImage();
        decoded_ = generation;
        refresh();
        return;
    }
    // A square of at most a few hundred pixels: the thumbnail is plenty.
    if (QImage hit = photo_loader::cached(logoSource(*logo), photo_loader::Detail::thumbnail); !hit.isNull()) {
        image_ = std::move(hit);
        decoded_ = generation;
        refresh();
        return;
    }
    async::spawn(decode(*logo, generation), u"logo decoding failed"_s, u"company"_s);
}

// Takes the bytes by value, because the coroutine goes on after setLogo() has returned.
QCoro::Task<void> CompanyLogo::decode(QByteArray logo, int generation) {
    QPointer<CompanyLogo> self = this;
    auto loading = photo_loader::load(logoSource(logo), photo_loader::Detail::thumbnail);
    QImage decoded = co_await std::move(loading);
    // The widget may be gone after the wait, so self is tested before any member is read.
    if (!self || generation_ != generation) co_return;
    if (!decoded.isNull()) image_ = std::move(decoded);  // an undecodable image keeps the previous one
    // Set for a failed decode too; otherwise isDecoding() would stay true.
    decoded_ = generation;
    refresh();
}

void CompanyLogo::setName(const QString& name) {
    name_ = name;
    refresh();
}

QString CompanyLogo::letter() const {
    const QString trimmed = name_.trimmed();
    return trimmed.isEmpty() ? QString() : trimmed.left(1).toUpper();
}

void CompanyLogo::refresh() {
    // The box covers the whole square, so it has to be hidden for the painted picture to show.
    box_->setVisible(image_.isNull());
    const QString l = letter();
    letter_->setText(l);
    // Adding letter_ to the stack made the inner widget its parent, so this is the layout built in
    // the constructor.
    auto* stack = static_cast<QStackedLayout*>(letter_->parentWidget()->layout());
    stack->setCurrentIndex(l.isEmpty() ? 1 : 0);
    setAccessibleName(name_);
    update();
}

void CompanyLogo::paintEvent(QPaintEvent*) {
    if (image_.isNull()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(rect(), size_ / 4.0, size_ / 4.0);
    p.setClipPath(clip);
    // Cover the square, cropping what overflows.
    const QSizeF scaled = QSizeF(image_.size()).scaled(QSizeF(size()), Qt::KeepAspectRatioByExpanding);
    // A 200 x 100 picture in a 64 square scales to 128 x 64 and starts at x = -32, which crops 32
    // on the left and on the right.
    const QRectF target((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled.width(), scaled.height());
    p.drawImage(target, image_);
}
