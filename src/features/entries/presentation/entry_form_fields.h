#pragma once

#include <QAbstractButton>
#include <QPlainTextEdit>
#include <QString>

// Fields shared by the row editor and its person cards.
namespace entry_form {

// A multi-line text field between `minLines` and `maxLines` lines high; past
// the maximum it scrolls.
class GrowingTextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    GrowingTextEdit(int minLines, int maxLines, QWidget* parent = nullptr);
    int shownLines() const { return shown_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitHeight();

    int min_;
    int max_;
    int shown_ = 0;
};

// A field that is pressed rather than typed into (a date or a time): its
// value in the monospaced figures style with an icon at its end.
class TapField : public QAbstractButton {
    Q_OBJECT
public:
    TapField(const QString& icon, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString icon_;
    bool hovered_ = false;
};

}  // namespace entry_form
