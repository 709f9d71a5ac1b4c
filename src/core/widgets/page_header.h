#pragma once

#include <QAbstractButton>
#include <QList>
#include <QWidget>

#include <functional>
#include <memory>

class InkRipple;
class QToolButton;

// A 44 x 44 rounded square button with an icon (the header's back button).
class SquareIconButton : public QAbstractButton {
    Q_OBJECT
public:
    SquareIconButton(const QString& icon, const QString& tooltip, QWidget* parent = nullptr);
    ~SquareIconButton() override;
    QSize sizeHint() const override { return {44, 44}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString icon_;
    std::unique_ptr<InkRipple> ink_;
};

// The title block of a page with optional back and close buttons, a leading
// element and actions. From a width of 760 (or before it has one) it lies in
// one row; narrower, it stacks.
class PageHeader : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QWidget* title = nullptr;
        QWidget* subtitle = nullptr;
        std::function<void()> onBack;
        QString backTooltip;
        QList<QWidget*> actions;
        QWidget* leading = nullptr;
        std::function<void()> onClose;
    };
    explicit PageHeader(Options options, QWidget* parent = nullptr);

    bool isOneRow() const { return oneRow_; }
    SquareIconButton* backButton() const { return back_; }
    QToolButton* closeButton() const { return close_; }
    void setBackTooltip(const QString& tooltip);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(bool oneRow);

    Options options_;
    SquareIconButton* back_ = nullptr;
    QToolButton* close_ = nullptr;
    QWidget* titleBlock_;
    QWidget* actionsBox_ = nullptr;
    bool oneRow_ = true;
};
