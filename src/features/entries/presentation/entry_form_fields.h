#pragma once

#include <QAbstractButton>
#include <QString>

// Fields shared by the row editor and its person cards.
namespace entry_form {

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
