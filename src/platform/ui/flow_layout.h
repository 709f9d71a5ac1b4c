#pragma once

#include <QLayout>
#include <QList>

namespace ui {

// Lays its items out left to right and wraps into new lines when the width
// runs out (a wrapping row). Items keep their size hints (an item wider than
// the line is narrowed to it); within a line they are centred vertically.
// Height depends on width, so parents that honour heightForWidth grow and
// shrink with it. A widget marked with setFillsLine takes a line of its own
// and the whole width of it.
class FlowLayout : public QLayout {
public:
    static void setFillsLine(QWidget* widget, bool fills);

    explicit FlowLayout(QWidget* parent = nullptr, int spacing = 8, int lineSpacing = 8);
    ~FlowLayout() override;

    void setSpacing(int spacing) override { spacing_ = spacing; invalidate(); }
    int spacing() const override { return spacing_; }
    void setLineSpacing(int spacing) { lineSpacing_ = spacing; invalidate(); }
    int lineSpacing() const { return lineSpacing_; }

    void addItem(QLayoutItem* item) override;
    void insertWidget(int index, QWidget* widget);
    int count() const override { return int(items_.size()); }
    QLayoutItem* itemAt(int index) const override { return items_.value(index); }
    QLayoutItem* takeAt(int index) override;

    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    int doLayout(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> items_;
    int spacing_;
    int lineSpacing_;
};

}  // namespace ui
