#pragma once

#include "ui/theme_data.h"

#include <QWidget>

#include <optional>

class QTimer;

namespace ui {

// A circular progress indicator: spinning while no value is set, otherwise
// an arc for the value (0..1). Animates only while visible.
class CircularProgress : public QWidget {
    Q_OBJECT
public:
    explicit CircularProgress(int diameter = 26, qreal strokeWidth = 2.5, QWidget* parent = nullptr);

    void setValue(std::optional<qreal> value);
    std::optional<qreal> value() const { return value_; }
    void setColorRole(ColorRole role);
    bool isAnimating() const;

    QSize sizeHint() const override { return {diameter_, diameter_}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int diameter_;
    qreal stroke_;
    ColorRole role_ = ColorRole::primary;
    std::optional<qreal> value_;
    QTimer* timer_;
    qint64 startMs_ = 0;
};

// A thin horizontal progress bar: a sliding segment while no value is set,
// otherwise filled to the value (0..1).
class LinearProgress : public QWidget {
    Q_OBJECT
public:
    explicit LinearProgress(QWidget* parent = nullptr);

    void setValue(std::optional<qreal> value);
    std::optional<qreal> value() const { return value_; }
    bool isAnimating() const;

    QSize sizeHint() const override { return {120, 4}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    std::optional<qreal> value_;
    QTimer* timer_;
    qint64 startMs_ = 0;
};

}  // namespace ui
