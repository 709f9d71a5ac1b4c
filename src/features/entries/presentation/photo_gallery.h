#pragma once

#include "core/data/attachment.h"
#include "state/container.h"

#include <QList>
#include <QWidget>

#include <QCoro/QCoroTask>

class QVariantAnimation;
class TonalIconButton;
namespace ui {
class Text;
}
class PhotoPager;

// Opens the full-screen photo gallery over the window of `context`, above
// everything in it, at the photo `initialIndex`, and completes when the
// gallery closes. An empty list completes at once and shows nothing.
QCoro::Task<void> showPhotoGallery(state::ProviderContainer& container, QWidget* context,
                                   const QList<Attachment>& photos, int initialIndex = 0);

// The gallery page: a black backdrop with one page per photo that can be
// swiped, zoomed and panned; previous and next buttons and the counter when
// there is more than one photo; a close button; the shown photo's caption.
// Right and left arrow keys step, Escape closes; a click beside the photo
// closes too. The page fades in and out over 300 ms and deletes itself
// after closing.
class PhotoGalleryPage : public QWidget {
    Q_OBJECT
public:
    PhotoGalleryPage(state::ProviderContainer& container, QWidget* window, QList<Attachment> photos,
                     int initialIndex);
    ~PhotoGalleryPage() override;

    void open();
    // Pops the gallery: `closed` at once, then the fade-out and deletion.
    void close();

    int index() const { return index_; }
    int count() const { return int(photos_.size()); }
    // Steps to the previous (-1) or next (+1) photo; nothing at either end.
    void step(int delta);

    // "3 / 5"; empty for a single photo.
    QString counterText() const;
    QString captionText() const;
    bool isClosing() const { return closing_; }

Q_SIGNALS:
    void closed();
    void indexChanged(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void setIndex(int index);
    void place();
    void retext();
    void fade(qreal to, std::function<void()> then);

    QList<Attachment> photos_;
    int index_ = 0;
    bool closing_ = false;
    state::Watcher watcher_;
    PhotoPager* pager_;
    TonalIconButton* previous_ = nullptr;
    TonalIconButton* next_ = nullptr;
    TonalIconButton* close_;
    QWidget* bottom_;
    ui::Text* caption_;
    QWidget* counterPill_;
    ui::Text* counter_;
    QVariantAnimation* fade_ = nullptr;
};
