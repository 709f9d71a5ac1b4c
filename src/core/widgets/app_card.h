#pragma once

#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class InkRipple;
class QVBoxLayout;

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
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rehostShadow();
    void syncShadow();

    QVBoxLayout* layout_;
    std::function<void()> onTap_;
    qreal radius_;
    std::unique_ptr<InkRipple> ink_;
    QPointer<QWidget> shadow_;
    QList<QPointer<QWidget>> watched_;  // ancestors up to the shadow's host
    bool hovered_ = false;
};
