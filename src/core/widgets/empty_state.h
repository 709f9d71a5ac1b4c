#pragma once

#include <QWidget>

class QAbstractButton;
namespace ui {
class IconView;
class Text;
}  // namespace ui

// A centred placeholder (at most 420 wide): an icon in a circle, an optional
// title, a message and an optional action button.
class EmptyState : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString icon;
        QString title;  // empty: none
        QString message;
        QAbstractButton* action = nullptr;
    };
    explicit EmptyState(Options options, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setMessage(const QString& message);
    QString title() const;
    QString message() const;
    ui::Text* titleText() const { return title_; }
    ui::Text* messageText() const { return message_; }
    QAbstractButton* action() const { return action_; }

private:
    ui::Text* title_;
    QWidget* titleGap_;
    ui::Text* message_;
    QAbstractButton* action_;
};
