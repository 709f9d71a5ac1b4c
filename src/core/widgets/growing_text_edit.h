#pragma once

#include <QPlainTextEdit>

// A multi-line text field that grows with its text from `minLines` to
// `maxLines` lines and scrolls beyond. Tab moves the focus on.
class GrowingTextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    GrowingTextEdit(int minLines, int maxLines, QWidget* parent = nullptr);

    // Pixels added under the lines: 2 unless set.
    void setSpare(int pixels);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fit();
    int minLines_;
    int maxLines_;
    int spare_ = 2;
};
