#pragma once

#include "ui/theme_data.h"

#include <QWidget>

// Colour family of a pill.
enum class PillTone { neutral, accent, success, danger };

struct PillColors {
    QColor background, foreground;
};
PillColors pillColors(PillTone tone, const ui::ColorScheme& scheme);

// A small rounded label with an optional icon. Only as wide as its content;
// with less room the label ends in "…".
class AppPill : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString label;
        QString icon;  // symbol name, optional
        PillTone tone = PillTone::neutral;
        bool mono = false;
    };
    explicit AppPill(Options options, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    QString label() const { return options_.label; }
    void setTone(PillTone tone);
    PillTone tone() const { return options_.tone; }
    // The label as painted at the current width.
    QString shownText() const;
    ui::TextStyle textStyle() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Options options_;
};
