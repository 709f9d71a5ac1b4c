#pragma once

#include <QList>
#include <QWidget>

#include <functional>

class QLineEdit;

// A row of one-digit boxes for a mailed code. Typing a digit moves on to the
// next box, Backspace in an empty box empties the previous one, and several
// digits arriving at once (a paste) fill the following boxes.
class OtpInput : public QWidget {
    Q_OBJECT
public:
    struct Options {
        int length = 6;
        std::function<void(const QString&)> onChanged;
        std::function<void(const QString&)> onCompleted;
        bool autofocus = true;
    };
    explicit OtpInput(Options options, QWidget* parent = nullptr);

    // Empties every box, focuses the first and reports "".
    void clear();
    QString code() const;
    QLineEdit* box(int index) const { return boxes_.value(index); }
    int focusedBox() const;
    // The width of one box for the width the row is offered.
    static int boxWidth(int available);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void edited(int index, const QString& text);
    void report();
    void focusBox(int index);
    void restyle();

    Options options_;
    QList<QLineEdit*> boxes_;
    bool focusedOnce_ = false;
};
