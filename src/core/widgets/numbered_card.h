#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

// A rounded card for one item of an editable list: a number badge, the
// item's title field and a remove button in its top row; the owner adds the
// rest below it.
class NumberedCard : public QWidget {
    Q_OBJECT
public:
    explicit NumberedCard(QWidget* parent = nullptr);

    // Where the owner's fields go, under the top row.
    QVBoxLayout* body() const { return body_; }
    QLineEdit* titleField() const { return title_; }
    QToolButton* removeButton() const { return remove_; }
    void setNumber(int number);
    QString numberText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* body_;
    QLabel* number_;
    QLineEdit* title_;
    QToolButton* remove_;
};
