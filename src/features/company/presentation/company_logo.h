#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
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
// first letter of the name, else an image icon. The image is decoded as the
// photo views decode theirs: off the UI thread, refused when it declares
// more pixels than a photo may, and cached; while a new image decodes, the
// previous one stays.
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
    // Whether the logo last set is still being decoded.
    bool isDecoding() const { return decoded_ != generation_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    QCoro::Task<void> decode(QByteArray logo, int generation);

    int size_;
    int generation_ = 0;  // of the logo last set
    int decoded_ = 0;     // the generation shown
    QString name_;
    QImage image_;
    DashedBox* box_;
    ui::Text* letter_;
    ui::IconView* icon_;
};
