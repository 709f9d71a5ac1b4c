#pragma once

#include <QByteArray>
#include <QImage>
#include <QWidget>

#include <optional>

class DashedBox;
class QStackedLayout;
namespace ui {
class IconView;
class Text;
}  // namespace ui

// The firm's logo in a square: the stored image when there is one, else the
// first letter of the name, else an image icon.
class CompanyLogo : public QWidget {
    Q_OBJECT
public:
    CompanyLogo(const std::optional<QByteArray>& logo, const QString& name, int size, QWidget* parent = nullptr);

    void setLogo(const std::optional<QByteArray>& logo);
    void setName(const QString& name);
    int logoSize() const { return size_; }
    // What the square shows without an image: the letter, or empty for the icon.
    QString letter() const;
    bool showsImage() const { return !image_.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    int size_;
    QString name_;
    QImage image_;
    DashedBox* box_;
    ui::Text* letter_;
    ui::IconView* icon_;
};
