#pragma once

#include <QMargins>
#include <QPointer>
#include <QWidget>

class QScrollArea;
class QVBoxLayout;

// A frameless scroll area that fits its content to its width and scrolls
// it up and down only: how a page or a form scrolls. Over a drop-down or a
// spin box without the focus the wheel scrolls the page, not the value.
QScrollArea* makeVerticalScroll(QWidget* parent = nullptr);

// Content limited in width and centred, with the page insets: 24 left and
// right, 16 top and `bottom` in a wide window, 16 / 16 / 0 in a compact one.
class PageFrame : public QWidget {
    Q_OBJECT
public:
    PageFrame(QWidget* child, int maxWidth, int wideBottomInset, QWidget* parent = nullptr);

    QMargins insets() const;
    int maxWidth() const { return maxWidth_; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateInsets();

    QWidget* frame_;
    QVBoxLayout* inner_;
    int maxWidth_;
    int wideBottom_;
    QPointer<QWidget> watchedWindow_;
};

// Page content for scrolling dashboards: at most 1280 wide, wide insets
// 24 / 16 / 24 / 32.
class PageBody : public PageFrame {
    Q_OBJECT
public:
    explicit PageBody(QWidget* child, QWidget* parent = nullptr);
};

// A whole page for lists and editors: the page background, the content at
// most `maxWidth` wide (1320 when not given) with insets 24 / 16 / 24 / 16,
// and an optional floating action button in the bottom right corner.
class ModulePanel : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QWidget* body = nullptr;
        int maxWidth = 1320;
        QWidget* floatingActionButton = nullptr;
    };
    explicit ModulePanel(Options options, QWidget* parent = nullptr);

    PageFrame* frame() const { return frame_; }
    QWidget* floatingActionButton() const { return fab_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void placeFab();

    PageFrame* frame_;
    QWidget* fab_;
};
