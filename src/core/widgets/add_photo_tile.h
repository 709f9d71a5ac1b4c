#pragma once

#include <QAbstractButton>
#include <QString>

namespace ui {
class IconView;
}

// The square after a photo grid's photos that adds more: a dashed rounded
// box with an add-photo icon, dimmed while disabled.
class AddPhotoTile final : public QAbstractButton {
    Q_OBJECT
public:
    explicit AddPhotoTile(int size = 92, const QString& icon = QStringLiteral("add_a_photo"),
                          QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override {}
    void changeEvent(QEvent* event) override;

private:
    ui::IconView* icon_;
};
