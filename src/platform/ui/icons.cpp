/*
 * Draws icons as text: an icon's name is painted in a symbol font, centred in a box. Both routes
 * end in paintSymbol: a QIcon through SymbolEngine, and the IconView widget through its
 * paintEvent. Font family and theme colour are looked up at paint time rather than stored, so
 * existing icons show a new value when they are next painted.
 */
#include "ui/icons.h"

#include "ui/theme.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

#include <cmath>

namespace ui {
namespace {

QString& outlinedFamily() {
    static QString family = QStringLiteral("Material Symbols Outlined");
    return family;
}
QString& filledFamily() {
    static QString family = QStringLiteral("Material Icons");
    return family;
}

// Holds a colour function instead of a colour, and calls it with the icon mode on each paint.
class SymbolEngine final : public QIconEngine {
public:
    SymbolEngine(QString name, IconColor color, IconStyle style)
        : name_(std::move(name)), color_(std::move(color)), style_(style) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        // The shorter side sets the size, so the symbol fits a box that is not square.
        const qreal size = std::min(rect.width(), rect.height());
        paintSymbol(*painter, rect, name_, color_(mode), size, style_);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        QPixmap pixmap(size * scale);
        pixmap.setDevicePixelRatio(scale);
        // A new pixmap has undefined contents, so it is cleared before the symbol is drawn.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }
    QIconEngine* clone() const override { return new SymbolEngine(name_, color_, style_); }
    QString key() const override { return QStringLiteral("ui.symbol"); }
    QString iconName() override { return name_; }

private:
    QString name_;
    IconColor color_;
    IconStyle style_;
};

}  // namespace

// An empty name keeps the family set before, so one of the two can be changed alone.
void setIconFamilies(const QString& outlined, const QString& filled) {
    if (!outlined.isEmpty()) outlinedFamily() = outlined;
    if (!filled.isEmpty()) filledFamily() = filled;
}

QString iconFamily(IconStyle style) { return style == IconStyle::filled ? filledFamily() : outlinedFamily(); }

QFont iconFont(qreal sizePx, IconStyle style) {
    QFont font(iconFamily(style));
    // QFont needs a pixel size above zero: 17.6 becomes 18, and 0.3 becomes 1.
    font.setPixelSize(std::max(1, int(std::lround(sizePx))));
    font.setWeight(QFont::Normal);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

void paintSymbol(QPainter& painter, const QRectF& box, const QString& name, const QColor& color, qreal sizePx,
                 IconStyle style) {
    // Saving and restoring leaves the caller's font, pen and render hints as they were.
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(iconFont(sizePx, style));
    painter.setPen(color);
    painter.drawText(box, Qt::AlignCenter, name);
    painter.restore();
}

QIcon symbolIcon(const QString& name, IconColor color, IconStyle style) {
    // QIcon takes ownership of the engine.
    return QIcon(new SymbolEngine(name, std::move(color), style));
}

QIcon symbolIcon(const QString& name, ColorRole role, IconStyle style) {
    // Only the role is captured; the scheme is read inside the function at each call.
    return symbolIcon(
        name,
        [role](QIcon::Mode mode) {
            const ColorScheme& s = Theme::of().colorScheme;
            return mode == QIcon::Disabled ? withOpacity(s.onSurface, 0.38) : roleColor(s, role);
        },
        style);
}

IconView::IconView(const QString& name, qreal sizePx, ColorRole role, QWidget* parent)
    : QWidget(parent), name_(name), size_(sizePx), role_(role) {
    // Rounds up so that a fractional size is not cut off: 17.5 gives a side of 18.
    const int side = int(std::ceil(sizePx));
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    onThemeChanged(this, [this] { update(); });
}

void IconView::setName(const QString& name) {
    name_ = name;
    update();
}
void IconView::setRole(ColorRole role) {
    role_ = role;
    // The fixed colour must be cleared, because color() prefers it to the role.
    fixed_ = QColor();
    update();
}
// An invalid colour brings the role back.
void IconView::setColor(const QColor& color) {
    fixed_ = color;
    update();
}
void IconView::setIconStyle(IconStyle style) {
    style_ = style;
    update();
}

QColor IconView::color() const {
    // A fixed colour also applies while the view is disabled; only the role colour fades.
    if (fixed_.isValid()) return fixed_;
    const ColorScheme& s = Theme::of().colorScheme;
    return isEnabled() ? roleColor(s, role_) : withOpacity(s.onSurface, 0.38);
}

QSize IconView::sizeHint() const {
    const int side = int(std::ceil(size_));
    return {side, side};
}

void IconView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintSymbol(painter, rect(), name_, color(), size_, style_);
}

}  // namespace ui
