#pragma once

#include <QList>
#include <QMargins>
#include <QPair>
#include <QWidget>

// The stretches of a closed contour of length `length` that are drawn:
// dashes 6 long with gaps of 5 from the contour's start; the last dash is
// cut at the end.
QList<QPair<qreal, qreal>> dashIntervals(qreal length);

// A box with a dashed, rounded outline (stroke 1.2 in the outline colour)
// around its child.
class DashedBox : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QWidget* child = nullptr;
        QMargins insets;
        qreal radius = 12;
    };
    explicit DashedBox(Options options, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal radius_;
};
