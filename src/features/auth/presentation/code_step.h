#pragma once

#include "async/clock.h"
#include "state/container.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <memory>

class OtpInput;
class QPushButton;
namespace ui {
class CircularProgress;
}

// The block in which a mailed six-digit code is entered: the code boxes, a
// confirm button, a resend button that waits 30 seconds after the block
// appears and after every resend, and a back button.
class CodeStep : public QWidget {
    Q_OBJECT
public:
    static constexpr int cooldownSeconds = 30;

    struct Options {
        // Gives true when the code was accepted.
        std::function<QCoro::Task<bool>(QString code)> verify;
        std::function<QCoro::Task<void>()> resend;
        std::function<void()> back;
    };
    CodeStep(state::ProviderContainer& container, Options options, QWidget* parent = nullptr);

    void setBusy(bool busy);
    bool busy() const { return busy_; }

    QString code() const { return code_; }
    int secondsLeft() const { return secondsLeft_; }
    OtpInput* input() const { return input_; }
    QPushButton* confirmButton() const { return confirm_; }
    QPushButton* resendButton() const { return resend_; }
    QPushButton* backButton() const { return back_; }

private:
    void retext();
    void updateButtons();
    void submit();
    void startCooldown();
    void tick();
    QCoro::Task<void> runVerify(QString code);
    QCoro::Task<void> runResend();

    state::Watcher watcher_;
    Options options_;
    std::shared_ptr<async::Clock> clock_;
    std::unique_ptr<async::Timer> timer_;
    OtpInput* input_;
    QPushButton* confirm_;
    ui::CircularProgress* spinner_;
    QPushButton* resend_;
    QPushButton* back_;
    QString code_;
    int secondsLeft_ = cooldownSeconds;
    bool busy_ = false;
};
