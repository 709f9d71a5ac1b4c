/*
 * Shows checkable tiles in a grid whose selection belongs to the caller. A click only passes the
 * tile's label to onSelect; the highlight moves when setSelected compares labels and changes the
 * checked states, which starts each changed tile's fade. One pass over the rows, layoutTiles, both
 * measures the height for a width and places the tiles on a resize, so the two cannot disagree.
 */
#include "core/widgets/choice_grid.h"

#include "core/theme/responsive.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QResizeEvent>

#include <cmath>

// Takes the gaps off first, one fewer than the columns: 460 in three columns gives (460 - 16) / 3
// = 148.
double choiceTileWidth(double width, int columns) { return (width - (columns - 1) * 8.0) / columns; }

namespace {

constexpr int tilePadH = 12;
constexpr int tilePadV = 16;
constexpr int tileIcon = 26;

class ChoiceTile final : public QAbstractButton {
public:
    ChoiceTile(const ChoiceGrid::Option& option, QWidget* parent) : QAbstractButton(parent), icon_(option.icon) {
        setText(option.label);
        setAccessibleName(option.label);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        anim_.setDuration(150);
        anim_.setStartValue(0.0);
        anim_.setEndValue(1.0);
        QObject::connect(&anim_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            // The animation runs from 0 to 1 in both directions, so a tile losing its check
            // mirrors the value: a quarter of the way through, mix_ is 0.25 when checking and 0.75
            // when unchecking.
            mix_ = isChecked() ? v.toReal() : 1.0 - v.toReal();
            update();
        });
        QObject::connect(this, &QAbstractButton::toggled, this, [this] {
            // Starting an animation that is already running does nothing, so it is stopped first
            // to let a toggle in mid-fade begin its own run.
            anim_.stop();
            anim_.start();
        });
        ui::onThemeChanged(this, [this] { update(); });
    }

    // Must use the same font, paddings and wrapping as paintEvent, or labels are clipped. The
    // fixed part is 32 + 26 + 8 = 66, so a label 20 high gives 86. The 10000 leaves the wrapped
    // text room to grow downwards, and the lower bound of 1 keeps the width positive on very
    // narrow tiles.
    int heightFor(int width) const {
        const QFontMetricsF fm(ui::Theme::of().textTheme.bodyMedium.font());
        const QRectF text = fm.boundingRect(QRectF(0, 0, std::max(1, width - 2 * tilePadH), 10000),
                                            Qt::AlignHCenter | Qt::TextWordWrap, this->text());
        return int(std::ceil(2 * tilePadV + tileIcon + 8 + text.height()));
    }
    QSize sizeHint() const override { return {148, heightFor(148)}; }

protected:
    // The screen decides what is selected (setSelected); a click only reports.
    void nextCheckState() override {}

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ui::ThemeData& t = ui::Theme::of();
        const ui::ColorScheme& s = t.colorScheme;
        // Once the fade is over the checked state alone decides, so a leftover mix_ has no effect.
        const qreal m = anim_.state() == QAbstractAnimation::Running ? mix_ : (isChecked() ? 1.0 : 0.0);
        auto lerp = [m](const QColor& a, const QColor& b) {
            return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * m),
                                    float(a.greenF() + (b.greenF() - a.greenF()) * m),
                                    float(a.blueF() + (b.blueF() - a.blueF()) * m),
                                    float(a.alphaF() + (b.alphaF() - a.alphaF()) * m));
        };
        // The selected fill is primary at 10 % over the page.
        const QColor selectedFill = ui::withOpacity(s.primary, 0.10);
        const QColor fill = lerp(s.surfaceContainerLowest, selectedFill);
        const QColor border = lerp(s.outline, s.primary);
        const qreal borderWidth = 1 + 0.5 * m;
        // Keeps the whole stroke inside the widget as it thickens from 1 to 1.5: at full selection
        // the box is inset by 0.75.
        const QRectF box = QRectF(rect()).adjusted(borderWidth / 2, borderWidth / 2, -borderWidth / 2, -borderWidth / 2);
        p.setBrush(fill);
        p.setPen(QPen(border, borderWidth));
        p.drawRoundedRect(box, 16, 16);
        if (isDown() || underMouse()) {
            p.setPen(Qt::NoPen);
            p.setBrush(ui::withOpacity(s.onSurface, isDown() ? 0.08 : 0.03));
            p.drawRoundedRect(box, 16, 16);
        }
        if (ui::hasKeyboardFocus(this)) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(ui::withOpacity(s.primary, 0.6), 1.5));
            p.drawRoundedRect(box.adjusted(2, 2, -2, -2), 14, 14);
        }
        const QRectF content = QRectF(rect()).adjusted(tilePadH, tilePadV, -tilePadH, -tilePadV);
        ui::paintSymbol(p, QRectF(content.left(), content.top(), content.width(), tileIcon), icon_,
                        isChecked() ? s.primary : s.onSurfaceVariant, tileIcon);
        p.setFont(t.textTheme.bodyMedium.font());
        p.setPen(t.textTheme.bodyMedium.color);
        p.drawText(QRectF(content.left(), content.top() + tileIcon + 8, content.width(),
                          content.height() - tileIcon - 8),
                   Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text());
    }

private:
    QString icon_;
    QVariantAnimation anim_;
    qreal mix_ = 0;
};

}  // namespace

ChoiceGrid::ChoiceGrid(Options options, QWidget* parent) : QWidget(parent), options_(std::move(options)) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Makes a parent layout ask heightForWidth, as wrapped labels and the column count tie the
    // height to the width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    for (const Option& option : options_.options) {
        auto* tile = new ChoiceTile(option, this);
        connect(tile, &QAbstractButton::clicked, this, [this, label = option.label] {
            if (options_.onSelect) options_.onSelect(label);
        });
        tiles_.append(tile);
    }
    setSelected(options_.selected);
}

// An empty optional clears every tile. Tiles are not exclusive among themselves, so each one is
// set here, and tiles that share a label light up together.
void ChoiceGrid::setSelected(std::optional<QString> selected) {
    options_.selected = std::move(selected);
    for (QAbstractButton* tile : tiles_) {
        const bool on = options_.selected && tile->text() == *options_.selected;
        if (tile->isChecked() != on) tile->setChecked(on);
    }
}

int ChoiceGrid::layoutTiles(int width, bool apply) const {
    const int columns = choiceGridColumns(double(width));
    const double tileWidth = choiceTileWidth(double(width), columns);
    int y = 0;
    for (int row = 0; row * columns < tiles_.size(); ++row) {
        int rowHeight = 0;
        for (int c = 0; c < columns && row * columns + c < tiles_.size(); ++c)
            rowHeight = std::max(rowHeight, static_cast<ChoiceTile*>(tiles_[row * columns + c])->heightFor(int(tileWidth)));
        if (apply) {
            for (int c = 0; c < columns && row * columns + c < tiles_.size(); ++c) {
                // Both edges are rounded rather than the width, so errors do not add up: 461 in
                // three columns puts the tiles at 0 to 148, 156 to 305 and 313 to 461, ending
                // exactly at the edge.
                const int left = int(std::lround(c * (tileWidth + 8)));
                const int right = int(std::lround(c * (tileWidth + 8) + tileWidth));
                tiles_[row * columns + c]->setGeometry(left, y, right - left, rowHeight);
            }
        }
        y += rowHeight + 8;
    }
    // Each row added a gap after itself, so the last one comes off: two rows of 86 bring y to 188
    // and the height to 180.
    return tiles_.isEmpty() ? 0 : y - 8;
}

int ChoiceGrid::heightForWidth(int width) const { return layoutTiles(width, false); }

QSize ChoiceGrid::sizeHint() const { return {460, layoutTiles(460, false)}; }
QSize ChoiceGrid::minimumSizeHint() const { return {200, layoutTiles(200, false)}; }

void ChoiceGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    columns_ = choiceGridColumns(double(width()));
    layoutTiles(width(), true);
    // Tells the parent layout that the size hints may have changed, so the height is asked for
    // again.
    updateGeometry();
}
