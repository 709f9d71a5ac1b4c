#pragma once

#include "core/l10n/app_l10n.h"
#include "features/platform/domain/platform_models.h"
#include "state/container.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
namespace ui {
class SegmentedButton;
class Text;
}  // namespace ui

// The console's messages tab: one message by e-mail or push to a group of
// accounts across all firms, through the hosted service, which answers with
// counts (the addresses never reach the app). "Count recipients" asks only
// for the group's size.
class BroadcastPanel : public QWidget {
    Q_OBJECT
public:
    explicit BroadcastPanel(state::ProviderContainer& container, QWidget* parent = nullptr);

    ui::SegmentedButton* channelChoice() const { return channel_; }
    QComboBox* audienceChoice() const { return audience_; }
    QLineEdit* subjectField() const { return subject_; }
    QPlainTextEdit* messageField() const { return message_; }
    QPushButton* countButton() const { return count_; }
    QPushButton* sendButton() const { return send_; }
    QString resultText() const;
    bool resultIsError() const { return resultIsError_; }
    bool busy() const { return busy_; }

    // What the buttons do: a count with `test`, else a send.
    QCoro::Task<void> send(bool test);

    static QString audienceLabel(const AppL10n& l10n, Audience audience);

private:
    void retext();
    void updateButtons();

    state::Watcher watcher_;
    AppL10n l10n_;
    bool busy_ = false;
    bool resultIsError_ = false;
    ui::Text* title_;
    ui::Text* subtitle_;
    ui::SegmentedButton* channel_;
    QComboBox* audience_;
    ui::Text* audienceLabel_;
    ui::Text* subjectLabel_;
    ui::Text* messageLabel_;
    QLineEdit* subject_;
    QPlainTextEdit* message_;
    QPushButton* count_;
    QPushButton* send_;
    ui::Text* result_;
};
