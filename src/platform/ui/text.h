#pragma once

#include "ui/theme_data.h"

#include <QLabel>

#include <optional>
#include <vector>

namespace ui {

// A plain-text label in a text role and colour role of the current theme; it
// restyles itself when the theme changes. With elide set it stays on one line
// and ends in "…" when it gets less room than its text needs.
class Text : public QLabel {
    Q_OBJECT
public:
    explicit Text(const QString& text = {}, TextRole role = TextRole::bodyMedium, QWidget* parent = nullptr);

    void setRole(TextRole role);
    TextRole role() const { return role_; }
    // A colour role instead of the text role's own colour.
    void setColorRole(ColorRole role);
    // A fixed colour (for colours outside the scheme).
    void setColor(const QColor& color);
    void clearColor();
    // Overrides of the role's size or weight.
    void setSizeOverride(qreal px);
    void setWeightOverride(int weight);
    void setUpperCase(bool upper);

    void setElide(bool elide);
    bool elides() const { return elide_; }
    // The text as given (before upper-casing).
    QString sourceText() const { return source_; }
    void setText(const QString& text);

    TextStyle effectiveStyle() const;

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void restyle();

    QString source_;
    TextRole role_;
    std::optional<ColorRole> colorRole_;
    QColor fixed_;
    std::optional<qreal> size_;
    std::optional<int> weight_;
    bool upper_ = false;
    bool elide_ = false;

    // What a text's height depends on, and the heights QLabel measured for it
    // at the widths layouts asked for.
    struct Measured {
        QString text;
        QFont font;
        int format = 0, alignment = 0, indent = 0, margin = 0, frame = 0, dpi = 0;
        bool wrap = false;
        QMargins contents;
        QSizePolicy policy;
        bool operator==(const Measured&) const = default;
    };
    void checkMeasured() const;

    mutable Measured measured_;
    mutable std::vector<std::pair<int, int>> heights_;
};

// A tooltip that shows `text` exactly as typed. Qt reads a tooltip that looks
// like markup as rich text ("<b>Ana</b>" would show "Ana" in bold); such text
// is escaped, anything else is returned unchanged.
QString plainToolTip(const QString& text);

// Button or menu text that shows every "&" (which would otherwise mark the
// next letter as a shortcut and vanish).
QString literalAmpersands(const QString& text);

}  // namespace ui
