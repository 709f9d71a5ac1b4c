/*
 * Draws the frame shared by the account pages: a pitch pane beside a scrollable form, with the
 * page's own widgets inside a card. updateSplit runs at construction and on every resize and
 * chooses between the pane and a small header above the card. Pages fill the card through
 * setTitle, setSubtitle and setChildren, then may call animateToContent, which moves the card from
 * its present height to the one its new content needs. The scaffold paints the surface colour
 * itself, and the form area above it stays transparent.
 */
#include "features/auth/presentation/auth_scaffold.h"

#include "core/l10n/providers.h"
#include "core/widgets/app_card.h"
#include "core/widgets/language_menu.h"
#include "ui/icons.h"
#include "ui/text.h"
#include "ui/theme.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QtMath>

using namespace Qt::StringLiterals;

// Stands outside the namespaces because Q_INIT_RESOURCE declares the resource's init function
// where it is used, and inside a namespace that name would not link. The explicit call registers
// the resource even when it comes from a static library, where the linker may otherwise drop it.
static void initBrandResources() { Q_INIT_RESOURCE(brand); }

namespace {

const QString productName = u"Veltrano"_s;

// The left half of the wide layout: the product's pitch on a dark blue
// diagonal gradient.
class PitchPane final : public QWidget {
public:
    explicit PitchPane(QWidget* parent) : QWidget(parent) {
        auto* outer = new QHBoxLayout(this);
        outer->setContentsMargins(48, 48, 48, 48);
        auto* column = new QWidget(this);
        column->setMaximumWidth(460);
        auto* layout = new QVBoxLayout(column);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(new BrandMark(56, column), 0, Qt::AlignLeft);
        layout->addSpacing(20);
        auto* name = new ui::Text(productName, ui::TextRole::displaySmall, column);
        name->setColor(Qt::white);
        name->setSizeOverride(44);
        name->setWeightOverride(800);
        // Taken after the size and weight overrides and written back with only the letter spacing
        // changed.
        QFont f = name->font();
        f.setLetterSpacing(QFont::AbsoluteSpacing, -0.5);
        name->setFont(f);
        // 44 * 1.05 is 46.2, cut to 46, plus 4 gives a height of 50. The 44 repeats the size
        // override above, so the two must change together.
        name->setFixedHeight(int(44 * 1.05) + 4);
        layout->addWidget(name);
        layout->addSpacing(12);
        tagline_ = new ui::Text({}, ui::TextRole::titleMedium, column);
        tagline_->setColor(ui::withOpacity(Qt::white, 0.8));
        tagline_->setWordWrap(true);
        layout->addWidget(tagline_);
        layout->addSpacing(28);
        for (int i = 0; i < 3; ++i) {
            auto* row = new QHBoxLayout();
            row->setSpacing(12);
            row->addWidget(new ui::IconView(u"check_circle"_s, 22, ui::ColorRole::secondary, column), 0, Qt::AlignTop);
            auto* point = new ui::Text({}, ui::TextRole::bodyMedium, column);
            point->setColor(ui::withOpacity(Qt::white, 0.82));
            point->setWordWrap(true);
            row->addWidget(point, 1, Qt::AlignVCenter);
            layout->addLayout(row);
            // Spacing goes between the points only, so three points get two gaps.
            if (i < 2) layout->addSpacing(14);
            points_.append(point);
        }
        outer->addStretch(0);
        outer->addWidget(column, 1, Qt::AlignVCenter | Qt::AlignLeft);
        outer->addStretch(0);
    }

    // The labels are created empty and get their words here, so a change of language needs no
    // rebuild. The indexes 0 to 2 rely on the three points the constructor appends.
    void retext(const AppL10n& l) {
        tagline_->setText(l.pick(u"Baustellen, Stunden, Fotos und Angebote an einem Ort."_s,
                                 u"Sites, hours, photos and quotes in one place."_s,
                                 u"Punishtet, orët, fotot dhe ofertat në një vend."_s));
        points_[0]->setText(l.pick(u"Stunden pro Mitarbeiter — Summen rechnen wir"_s,
                                   u"Hours per worker — we do the sums"_s,
                                   u"Orët për secilin punëtor — shumat i bëjmë ne"_s));
        points_[1]->setText(l.pick(u"Unbegrenzt Fotos, automatisch verkleinert"_s,
                                   u"Unlimited photos, shrunk automatically"_s,
                                   u"Foto pa kufi, të zvogëluara automatikisht"_s));
        points_[2]->setText(l.pick(u"Monatsrapport drucken oder als PDF senden"_s,
                                   u"Print the monthly report or send it as a PDF"_s,
                                   u"Printo raportin mujor ose dërgoje si PDF"_s));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // Built from the current rectangle on each paint, so the diagonal follows the pane's size.
        QLinearGradient g(rect().topLeft(), rect().bottomRight());
        g.setColorAt(0, QColor(0x15, 0x32, 0x9B));
        g.setColorAt(1, QColor(0x0B, 0x1F, 0x52));
        p.fillRect(rect(), g);
    }

private:
    ui::Text* tagline_;
    QList<ui::Text*> points_;
};

}  // namespace

BrandMark::BrandMark(int side, QWidget* parent) : QWidget(parent), side_(side) {
    initBrandResources();
    // The widget is larger than the logo by shadowRoom on each side, since painting outside its
    // own bounds would be cut off.
    setFixedSize(side + 2 * shadowRoom, side + 2 * shadowRoom);
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(productName);
    // The shadow is drawn in the light theme only, so a theme change needs a repaint.
    ui::onThemeChanged(this, [this] { update(); });
}

void BrandMark::paintEvent(QPaintEvent*) {
    // The logo is decoded at the size it is shown in, in device pixels, and
    // again only when the screen's pixel ratio changes.
    const qreal ratio = devicePixelRatioF();
    // A null image covers the first paint and also a failed read, which is therefore tried again
    // at the next paint.
    if (image_.isNull() || !qFuzzyCompare(image_.devicePixelRatio(), ratio)) {
        // Rounded up so that a fractional ratio does not leave the image a pixel short: 64 at 1.1
        // is 70.4 and becomes 71.
        const int pixels = qCeil(side_ * ratio);
        QImageReader reader(u":/assets/brand/logo.png"_s, "png");
        reader.setScaledSize(QSize(pixels, pixels));
        image_ = QPixmap::fromImage(reader.read());
        // Also the value that the test above compares with on the next paint.
        image_.setDevicePixelRatio(ratio);
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF square(shadowRoom, shadowRoom, side_, side_);
    const qreal radius = side_ / 4.4;
    if (ui::Theme::of().brightness == ui::Brightness::light) {
        // A soft shadow: widening rounded outlines that fade out, a little low.
        p.setPen(Qt::NoPen);
        // The outlines overlap, so their faint alpha adds up towards the logo. For i = 4 the
        // square grows by 3 left and right, 2 at the top and 4 at the bottom, which makes the
        // shadow hang low. At i = shadowRoom the bottom edge just reaches the widget's border.
        for (int i = shadowRoom; i >= 1; --i) {
            p.setBrush(QColor(11, 31, 82, 6));
            p.drawRoundedRect(square.adjusted(-i * 0.75, -i * 0.5, i * 0.75, i * 1.0), radius + i, radius + i);
        }
    }
    // Set after the shadow, which lies outside the rounded square and would be clipped away.
    QPainterPath clip;
    clip.addRoundedRect(square, radius, radius);
    p.setClipPath(clip);
    // The source rectangle counts the pixmap's own pixels, so the whole image is mapped onto the
    // logical square whatever the ratio.
    p.drawPixmap(square, image_, QRectF(image_.rect()));
}

AuthScaffold::AuthScaffold(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), watcher_(container) {
    ui::markSurface(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The local keeps the concrete type, because the language callback below calls retext.
    auto* pitch = new PitchPane(this);
    pitch_ = pitch;
    // Stretch 5 against 6: a window 1100 wide gives the pane about 500 and the form 600. With the
    // pane hidden the form takes the full width.
    row->addWidget(pitch_, 5);

    formScroll_ = new QScrollArea(this);
    // The page follows the viewport's size and scrolls once its minimum size no longer fits.
    formScroll_->setWidgetResizable(true);
    formScroll_->setFrameShape(QFrame::NoFrame);
    formScroll_->viewport()->setAutoFillBackground(false);
    row->addWidget(formScroll_, 6);

    auto* page = new QWidget();
    page->setAutoFillBackground(false);
    auto* centre = new QHBoxLayout(page);
    centre->setContentsMargins(24, 64, 24, 32);
    auto* column = new QWidget(page);
    column->setMaximumWidth(460);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    centre->addWidget(column, 1, Qt::AlignVCenter);
    // The scroll area takes ownership, which is why the page was created without a parent.
    formScroll_->setWidget(page);

    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);
    header_ = new QWidget(column);
    auto* headerLayout = new QVBoxLayout(header_);
    headerLayout->setContentsMargins(0, 0, 0, 20);
    headerLayout->setSpacing(4);
    headerLayout->addWidget(new BrandMark(64, header_), 0, Qt::AlignHCenter);
    auto* name = new ui::Text(productName, ui::TextRole::headlineMedium, header_);
    name->setAlignment(Qt::AlignHCenter);
    headerLayout->addWidget(name);
    columnLayout->addWidget(header_);

    cardBody_ = new QWidget();
    auto* body = new QVBoxLayout(cardBody_);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    title_ = new ui::Text({}, ui::TextRole::headlineSmall, cardBody_);
    title_->setWeightOverride(700);
    title_->setWordWrap(true);
    body->addWidget(title_);
    body->addSpacing(6);
    subtitle_ = new ui::Text({}, ui::TextRole::bodySmall, cardBody_);
    subtitle_->setColorRole(ui::ColorRole::onSurfaceVariant);
    subtitle_->setWordWrap(true);
    body->addWidget(subtitle_);
    body->addSpacing(20);
    // A layout of its own lets setChildren exchange the page's widgets without touching the title
    // and subtitle.
    childSlot_ = new QVBoxLayout();
    childSlot_->setContentsMargins(0, 0, 0, 0);
    childSlot_->setSpacing(0);
    body->addLayout(childSlot_);
    card_ = new AppCard({.child = cardBody_, .insets = {24, 24, 24, 24}, .radius = 22}, column);
    columnLayout->addWidget(card_, 0, Qt::AlignTop);

    // Belongs to no layout, so it floats above both panes and updateSplit has to size and place
    // it.
    languageMenu_ = new LanguageMenu(container, this);
    languageMenu_->raise();

    heightAnim_.setDuration(220);
    heightAnim_.setEasingCurve(QEasingCurve::OutCubic);
    // Each step fixes the card's height, setting both minimum and maximum. The finished handler
    // lifts both limits again; otherwise the card could not grow when its content changes later.
    connect(&heightAnim_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { card_->setFixedHeight(v.toInt()); });
    connect(&heightAnim_, &QVariantAnimation::finished, this, [this] {
        card_->setMinimumHeight(0);
        card_->setMaximumHeight(QWIDGETSIZE_MAX);
    });

    watcher_.watch(appL10nProvider, [pitch](const AppL10n& l10n) { pitch->retext(l10n); });
    ui::onThemeChanged(this, [this] { update(); });
    updateSplit();
}

void AuthScaffold::setTitle(const QString& title) { title_->setText(title); }

void AuthScaffold::setSubtitle(const QString& subtitle) { subtitle_->setText(subtitle); }

// Widgets missing from the new list leave the layout and are hidden but not deleted, so a page can
// bring them back. Going from a, b, c to b, d hides a and c and shows b, d.
void AuthScaffold::setChildren(const QList<QWidget*>& children) {
    for (const QPointer<QWidget>& w : children_)
        if (w && !children.contains(w.data())) {
            childSlot_->removeWidget(w);
            w->hide();
        }
    children_.clear();
    for (QWidget* w : children) {
        // Adding a widget that is already in the layout moves it to the end, so kept widgets take
        // the order of the new list.
        childSlot_->addWidget(w);
        w->show();
        children_.append(w);
    }
}

// Meant to be called after the content has changed but while the card still has its old height,
// because that height is the starting point. Before the scaffold is visible there is nothing to
// animate and the layout sets the size alone.
void AuthScaffold::animateToContent() {
    const int from = card_->height();
    if (!isVisible() || from <= 0) return;
    heightAnim_.stop();
    // stop() does not emit finished, so an interrupted run would leave its fixed height behind,
    // above all when the function returns early because the heights are equal.
    card_->setMinimumHeight(0);
    card_->setMaximumHeight(QWIDGETSIZE_MAX);
    QLayout* layout = card_->layout();
    // Wrapped texts need more height when the card is narrower, so the target is computed for the
    // present width.
    const int to = layout->hasHeightForWidth() ? layout->totalHeightForWidth(card_->width())
                                               : layout->totalSizeHint().height();
    if (to == from) return;
    // Holds the old height until the first step, so the card does not jump to its new size and
    // back. From 300 to 420 it then grows over 220 ms, fast at first and slowing towards the end.
    card_->setFixedHeight(from);
    heightAnim_.setStartValue(from);
    heightAnim_.setEndValue(to);
    heightAnim_.start();
}

void AuthScaffold::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateSplit();
}

void AuthScaffold::updateSplit() {
    // At exactly splitWidth the layout is already wide. The pane and the header each show the logo
    // and name, so just one of them is visible at a time.
    wide_ = width() >= splitWidth;
    pitch_->setVisible(wide_);
    header_->setVisible(!wide_);
    // Sized first, since the position depends on its width: in a window 1000 wide, a menu of 120
    // goes to x = 868 and keeps 12 to the right edge.
    languageMenu_->adjustSize();
    languageMenu_->move(width() - 12 - languageMenu_->width(), 12);
    languageMenu_->raise();
}

void AuthScaffold::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Shows through the form area, whose viewport and page do not fill their own background.
    p.fillRect(rect(), ui::Theme::of().colorScheme.surface);
}
