#pragma once

#include "ui/theme_data.h"

#include <QWidget>

#include <optional>

class QBoxLayout;
namespace ui {
class IconView;
class Text;
}

// The badge in front of a row: a letter (a name's initial) or an icon on a
// tinted circle, or on a rounded square when `radius` is set. Its colours
// come from the theme by role, so it follows a change of theme.
class Avatar : public QWidget {
public:
    // The fill and the colour of the letter or icon on it.
    struct Tone {
        ui::ColorRole fill = ui::ColorRole::primaryContainer;
        ui::ColorRole ink = ui::ColorRole::onPrimaryContainer;
        qreal fillOpacity = 1;
        // Painted when the theme has no colour for `fill`.
        std::optional<ui::ColorRole> fillFallback;
    };

    struct Options {
        int size = 40;
        // Corner radius of a rounded square; 0 is a circle.
        qreal radius = 0;
        Tone tone;
        // An outline of this colour and width, drawn inside the edge.
        std::optional<ui::ColorRole> ring;
        qreal ringWidth = 0;
        ui::TextRole textRole = ui::TextRole::titleMedium;
        // Overrides of the role's weight and size (0: the role's own).
        int textWeight = 0;
        qreal textSize = 0;
        // An icon instead of a letter, and its size.
        QString icon;
        qreal iconSize = 20;
    };

    explicit Avatar(Options options, QWidget* parent = nullptr);

    void setLetter(const QString& letter);
    QString letter() const { return letter_; }

    // Only for an avatar made with an icon.
    void setIcon(const QString& name);
    QString iconName() const;
    ui::IconView* iconView() const { return icon_; }

    void setTone(const Tone& tone);
    const Tone& tone() const { return options_.tone; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Options options_;
    QString letter_;
    ui::IconView* icon_ = nullptr;
};

// The head of a person's row or card: the avatar beside the name over a
// muted line, both elided, added to `row` 14 pixels apart; the widgets are
// children of `parent`.
struct PersonHeading {
    Avatar* avatar = nullptr;
    ui::Text* name = nullptr;
    ui::Text* line = nullptr;
};
PersonHeading addPersonHeading(QBoxLayout* row, QWidget* parent, Avatar::Options avatar);
