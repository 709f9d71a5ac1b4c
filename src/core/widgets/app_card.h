#pragma once

#include <QImage>
#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class InkRipple;
class QPainter;
class QVBoxLayout;

// The light theme's card shadow: two soft layers, one close (offset 1, blur 2) and one wide
// (offset 8, blur 20). Drawn once per radius for a small card and cached; a card of any size
// paints it as nine pieces of that, so a shadow costs the same for a card 50 or 50,000 high.
namespace card_shadow {
// Room around the card the shadow may use.
inline constexpr int extent = 44;
// The shadow of a card of `cardSize`, drawn and blurred in full, with `extent` around the card.
QImage paintedInFull(QSize cardSize, qreal radius);
// Paints the shadow of the card at `card` from the cached pieces; only the pieces that meet
// `exposed` when it is given.
void paint(QPainter& painter, const QRect& card, qreal radius, const QRect& exposed = {});
// The bytes of the cached pieces, for all cards together.
qsizetype cachedBytes();
// n / d rounded down for 0 <= n < 2^16 and 0 < d < 2^16, by a multiplication
// and a shift: the blur divides every pixel of every pass, and a division by
// a divisor known only at run time is several times slower.
class FloorDivision {
public:
    explicit FloorDivision(quint32 d) : multiplier_((quint64(1) << 32) / d + 1) {}
    quint32 operator()(quint32 n) const { return quint32((quint64(n) * multiplier_) >> 32); }

private:
    quint64 multiplier_;
};
class Watch;
}  // namespace card_shadow

// The bordered, rounded card of lists and panels. Without onTap it does not
// react to presses; with it the whole card is a button (mouse, Enter, Space).
// In the light theme it casts two soft shadows, drawn by a companion widget
// behind it so that they may fall outside the card.
class AppCard : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QWidget* child = nullptr;
        QMargins insets{16, 16, 16, 16};
        std::function<void()> onTap;
        qreal radius = 16;
    };
    explicit AppCard(Options options, QWidget* parent = nullptr);
    ~AppCard() override;

    QVBoxLayout* contentLayout() const { return layout_; }
    void setOnTap(std::function<void()> onTap);
    bool isTappable() const { return static_cast<bool>(onTap_); }
    qreal radius() const { return radius_; }
    // True while a press ripple shows (for tests).
    bool rippleActive() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    friend class card_shadow::Watch;
    void rehostShadow();
    void syncShadow();
    void unwatchAncestors();

    QVBoxLayout* layout_;
    std::function<void()> onTap_;
    qreal radius_;
    std::unique_ptr<InkRipple> ink_;
    QPointer<QWidget> shadow_;
    QList<QPointer<card_shadow::Watch>> watched_;  // of the ancestors up to the shadow's host
    bool hovered_ = false;
};
