/*
 * Shows statistic tiles in a grid that the strip positions itself, without a Qt layout. setTiles()
 * matches the number of cards to the data and fills them; place() then computes columns, tile
 * width and row height and sets each card's geometry. heightForWidth() uses the same column count
 * and tile height, so the height it reports is the one place() fills. FittedValue shrinks a long
 * figure at paint time, so its text does not affect the grid.
 */
#include "core/widgets/stat_strip.h"

#include "core/theme/app_theme.h"
#include "core/widgets/app_card.h"
#include "ui/icons.h"
#include "ui/text.h"
#include "ui/theme.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr double minTileWidth = 190;
constexpr int gap = 12;
constexpr qreal valueSizePx = 22;

// The figure: monospace 22 / 600 on one line, drawn smaller when the text
// is wider than the room it gets.
class FittedValue final : public QWidget {
public:
    explicit FittedValue(QWidget* parent) : QWidget(parent) {
        // Ignored across, so that a long figure cannot ask for a wider tile; it is scaled down
        // instead.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        ui::onThemeChanged(this, [this] {
            updateGeometry();
            update();
        });
    }
    void set(const QString& text, std::optional<ui::ColorRole> tone) {
        text_ = text;
        tone_ = tone;
        // A repaint is enough: the height depends on the font, not on the text, and the width hint
        // is ignored.
        update();
    }
    QString text() const { return text_; }

    ui::TextStyle style(qreal size) const {
        return MonoTextStyle::mono(ui::Theme::of().textTheme).withSize(size).withWeight(600);
    }
    // The size the text is drawn at in the current width.
    qreal fittedSize() const {
        const qreal natural = QFontMetricsF(style(valueSizePx).font()).horizontalAdvance(text_);
        // An empty text or a widget without a width yet keeps the full size, which also avoids a
        // division by zero below.
        if (natural <= width() || natural <= 0 || width() <= 0) return valueSizePx;
        // Scales by the ratio of room to text: a figure 110 wide in a width of 80 gets 22 * 80 /
        // 110 = 16. The lower limit of 1 keeps the font size valid.
        return std::max<qreal>(1, valueSizePx * width() / natural);
    }
    QSize sizeHint() const override {
        // Measured at full size, so that a shrunken figure leaves the tile as high as its
        // neighbours.
        const QFontMetricsF fm(style(valueSizePx).font());
        return {int(std::ceil(fm.horizontalAdvance(text_))), int(std::ceil(fm.height()))};
    }
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        const ui::ColorScheme& s = ui::Theme::of().colorScheme;
        QColor color = s.onSurface;
        if (tone_) {
            color = ui::roleColor(s, *tone_);
            // An invalid colour means the theme lacks the role. Tertiary then tries secondary
            // first; whatever is still invalid ends as the normal text colour.
            if (!color.isValid() && *tone_ == ui::ColorRole::tertiary) color = s.secondary;
            if (!color.isValid()) color = s.onSurface;
        }
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setFont(style(fittedSize()).font());
        p.setPen(color);
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, text_);
    }

private:
    QString text_;
    std::optional<ui::ColorRole> tone_;
};

}  // namespace

// One tile: icon and label, then the figure and, when tappable, a chevron.
class StatStrip::Tile final : public AppCard {
public:
    explicit Tile(QWidget* parent) : AppCard({.insets = {16, 14, 16, 14}, .radius = 16}, parent) {
        auto* column = contentLayout();
        column->setSpacing(0);
        auto* top = new QHBoxLayout;
        top->setSpacing(6);
        icon_ = new ui::IconView({}, 15, ui::ColorRole::onSurfaceVariant, this);
        top->addWidget(icon_, 0, Qt::AlignVCenter);
        label_ = new ui::Text({}, ui::TextRole::labelMedium, this);
        label_->setUpperCase(true);
        label_->setElide(true);
        label_->setColorRole(ui::ColorRole::onSurfaceVariant);
        top->addWidget(label_, 1);
        column->addLayout(top);
        column->addSpacing(8);
        auto* bottom = new QHBoxLayout;
        bottom->setSpacing(4);
        value_ = new FittedValue(this);
        bottom->addWidget(value_, 1);
        chevron_ = new ui::IconView(u"chevron_right"_s, 18, ui::ColorRole::onSurfaceVariant, this);
        bottom->addWidget(chevron_, 0, Qt::AlignVCenter);
        column->addLayout(bottom);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }

    void set(const StatTile& tile) {
        icon_->setName(tile.icon);
        label_->setText(tile.label);
        value_->set(tile.value, tile.tone);
        chevron_->setVisible(static_cast<bool>(tile.onTap));
        setOnTap(tile.onTap);
        setAccessibleName(tile.label + u": "_s + tile.value);
    }
    // isHidden() reads the chevron's own flag, so the answer is right even while the strip itself
    // is not on screen.
    bool hasChevron() const { return !chevron_->isHidden(); }
    qreal valueSize() const { return value_->fittedSize(); }

private:
    ui::IconView* icon_;
    ui::Text* label_;
    FittedValue* value_;
    ui::IconView* chevron_;
};

StatStrip::StatStrip(QList<StatTile> tiles, QWidget* parent) : QWidget(parent) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setTiles(std::move(tiles));
}

int StatStrip::columnsFor(double width) {
    // A width of 800 gives floor(4.21) = 4 columns, 300 gives 1 and is raised to 2, 1500 gives 7
    // and is cut to 6.
    return std::clamp(static_cast<int>(std::floor(width / minTileWidth)), 2, 6);
}

double StatStrip::tileWidthFor(double width) {
    const int columns = columnsFor(width);
    // The gaps lie between the columns only: at 800 with 4 columns, (800 - 36) / 4 = 191.
    return (width - (columns - 1) * gap) / columns;
}

void StatStrip::setTiles(QList<StatTile> tiles) {
    tiles_ = std::move(tiles);
    while (cards_.size() > tiles_.size()) delete cards_.takeLast();
    // Cards are added and removed at the end, so card i keeps belonging to tile i.
    while (cards_.size() < tiles_.size()) {
        auto* card = new Tile(this);
        // A child added to a parent that is already visible stays hidden until it is shown.
        card->show();
        cards_.append(card);
    }
    for (int i = 0; i < tiles_.size(); ++i) cards_[i]->set(tiles_[i]);
    updateGeometry();
    // Needed here because a new number of tiles need not change the strip's size, and then no
    // resize event follows.
    place();
}

// An index out of range gives a null card, on which the next two methods also rely.
AppCard* StatStrip::tileCard(int i) const { return cards_.value(i); }
bool StatStrip::tileHasChevron(int i) const { return cards_.value(i) && cards_[i]->hasChevron(); }
qreal StatStrip::valueSize(int i) const { return cards_.value(i) ? cards_[i]->valueSize() : 0; }

int StatStrip::tileHeight() const {
    int h = 0;
    // The tallest card sets the height for all, so the rows line up.
    for (const Tile* card : cards_) h = std::max(h, card->sizeHint().height());
    return h;
}

int StatStrip::heightForWidth(int width) const {
    if (cards_.isEmpty()) return 0;
    const int columns = columnsFor(width);
    // Rounds up: 5 tiles in 4 columns make (5 + 3) / 4 = 2 lines.
    const int lines = int((cards_.size() + columns - 1) / columns);
    return lines * tileHeight() + (lines - 1) * gap;
}

QSize StatStrip::sizeHint() const {
    // Room for four tiles at their least width: 760 + 36 = 796, which columnsFor() turns into 4
    // columns again.
    const int w = int(minTileWidth * 4 + 3 * gap);
    return {w, heightForWidth(w)};
}

QSize StatStrip::minimumSizeHint() const { return {int(2 * 120 + gap), 0}; }

void StatStrip::place() {
    const double w = width();
    const int columns = columnsFor(w);
    const double tile = tileWidthFor(w);
    const int h = tileHeight();
    for (int i = 0; i < cards_.size(); ++i) {
        const int column = i % columns;
        const int line = i / columns;
        // Both edges are rounded from the exact position, so rounding errors do not add up. At
        // 1000 with 5 columns a tile is 190.4 wide: the second runs from 202 to 393, and the last
        // ends exactly at 1000.
        const int left = int(std::lround(column * (tile + gap)));
        const int right = int(std::lround(column * (tile + gap) + tile));
        cards_[i]->setGeometry(left, line * (h + gap), std::max(0, right - left), h);
    }
}

void StatStrip::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

bool StatStrip::event(QEvent* event) {
    // A theme or font change alters the tiles' height.
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::StyleChange) {
        // As the strip has no layout, a card's changed size hint arrives here as a LayoutRequest.
        // The parent is told first, since the strip's own height may change too.
        updateGeometry();
        place();
    }
    return QWidget::event(event);
}
