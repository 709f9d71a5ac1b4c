#pragma once

#include "state/container.h"

#include <QPixmap>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

class AppCard;
class LanguageMenu;
class QScrollArea;
class QVBoxLayout;
namespace ui {
class Text;
}

// The square brand image with rounded corners (radius side / 4.4) and, in the
// light theme, a soft shadow around it.
class BrandMark : public QWidget {
    Q_OBJECT
public:
    explicit BrandMark(int side, QWidget* parent = nullptr);
    int side() const { return side_; }
    // Room around the square for the shadow.
    static constexpr int shadowRoom = 8;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int side_;
    QPixmap image_;
};

// The page frame of the sign-in, code and waiting pages: from a width of 940
// a pitch pane beside the form pane, below it only the form pane with the
// brand above the card. The card holds the title, the subtitle and the
// page's children; the language menu lies over the top right corner.
class AuthScaffold : public QWidget {
    Q_OBJECT
public:
    static constexpr int splitWidth = 940;

    explicit AuthScaffold(state::ProviderContainer& container, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setSubtitle(const QString& subtitle);
    // Replaces the children under the subtitle (the previous ones are hidden,
    // not deleted: their owner decides).
    void setChildren(const QList<QWidget*>& children);
    // Grows or shrinks the card to its new content height over 220 ms.
    void animateToContent();

    bool isWide() const { return wide_; }
    QWidget* pitchPane() const { return pitch_; }
    QWidget* narrowHeader() const { return header_; }
    AppCard* card() const { return card_; }
    ui::Text* titleText() const { return title_; }
    ui::Text* subtitleText() const { return subtitle_; }
    LanguageMenu* languageMenu() const { return languageMenu_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void updateSplit();

    state::Watcher watcher_;
    QWidget* pitch_;
    QScrollArea* formScroll_;
    QWidget* header_;
    AppCard* card_;
    QWidget* cardBody_;
    ui::Text* title_;
    ui::Text* subtitle_;
    QVBoxLayout* childSlot_;
    QList<QPointer<QWidget>> children_;
    LanguageMenu* languageMenu_;
    QVariantAnimation heightAnim_;
    bool wide_ = false;
};
