#pragma once

#include <QAbstractButton>

// A round icon button filled in the theme's tonal colours (secondary
// container, icon in on secondary container), as the photo views use it.
class TonalIconButton : public QAbstractButton {
    Q_OBJECT
public:
    // `diameter` of the round button, `iconSize` of the symbol in it; the
    // accessible name (and tooltip) says what it does.
    TonalIconButton(const QString& icon, int iconSize, int diameter, QWidget* parent = nullptr);

    QString icon() const { return icon_; }
    QSize sizeHint() const override { return {diameter_, diameter_}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString icon_;
    int iconSize_;
    int diameter_;
    bool hovered_ = false;
};
