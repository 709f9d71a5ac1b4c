#pragma once

#include "ui/theme_data.h"

#include <QAbstractButton>
#include <QList>
#include <QVariantAnimation>

#include <functional>

class QButtonGroup;

namespace ui {

// An on/off switch (52 x 32): a track with a round thumb that slides.
class Switch : public QAbstractButton {
    Q_OBJECT
public:
    explicit Switch(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {52, 32}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void checkStateSet() override;
    void nextCheckState() override;

private:
    QVariantAnimation anim_;
    qreal pos_ = 0;  // 0 off .. 1 on
};

// Colours of a chip in one state.
struct ChipColors {
    QColor background, border, foreground;
};

// A compact button with a label and an optional leading icon. Checkable
// chips (filter chips) show a tick while selected. The look follows the
// theme's chip settings unless a style function is given.
class Chip : public QAbstractButton {
    Q_OBJECT
public:
    enum class Shape { rounded, capsule };
    using StyleFn = std::function<ChipColors(const ThemeData&, bool selected)>;

    explicit Chip(const QString& label, QWidget* parent = nullptr);

    void setLeadingIcon(const QString& icon);
    void setShowCheckmark(bool show);
    void setShape(Shape shape);
    void setPadding(int horizontal, int vertical);
    void setTextRole(TextRole role);
    void setStyleFn(StyleFn fn);

    ChipColors colors() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TextStyle textStyle() const;
    bool showsTick() const { return isCheckable() && isChecked() && checkmark_; }

    QString icon_;
    bool checkmark_ = true;
    Shape shape_ = Shape::rounded;
    int padH_ = 12;
    int padV_ = 6;
    std::optional<TextRole> role_;
    StyleFn style_;
};

// A row of joined segments of which one (or, with multiSelect, several) is
// selected. Each segment is a button of its own (tab focus, accessible name).
class SegmentedButton : public QWidget {
    Q_OBJECT
public:
    struct Segment {
        QString label;
        QString icon;
    };
    explicit SegmentedButton(const QList<Segment>& segments, QWidget* parent = nullptr);

    int selected() const;
    void setSelected(int index);
    // Whether the selected segment shows a tick in place of its icon (the default).
    void setShowCheckmark(bool show);
    QAbstractButton* segment(int index) const { return buttons_.value(index); }
    int count() const { return int(buttons_.size()); }

Q_SIGNALS:
    void selectionChanged(int index);

private:
    QList<QAbstractButton*> buttons_;
    QButtonGroup* group_;
};

}  // namespace ui
