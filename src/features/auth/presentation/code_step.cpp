/*
 * Lets the user enter a mailed code and hands it to the callbacks in options_, which do the actual
 * checking and resending. OtpInput reports edits into code_ and a full code into submit(), which
 * the confirm button also calls. The state of the buttons follows from busy_, code_ and
 * secondsLeft_, so code that changes one of these calls updateButtons() afterwards, and that
 * refreshes the labels through retext(). The owner drives busy_ through setBusy(); the block does
 * not set it while its own coroutines run. Those coroutines may finish after the widget is gone,
 * so they check a QPointer before touching members.
 */
#include "features/auth/presentation/code_step.h"

#include "async/task.h"
#include "core/l10n/providers.h"
#include "core/utils/clock_provider.h"
#include "features/auth/presentation/otp_input.h"
#include "ui/buttons.h"
#include "ui/progress.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

CodeStep::CodeStep(state::ProviderContainer& container, Options options, QWidget* parent)
    : QWidget(parent), watcher_(container), options_(std::move(options)), clock_(container.read(clockProvider)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    input_ = new OtpInput({.length = 6,
                           .onChanged = [this](const QString& code) {
                               code_ = code;
                               updateButtons();
                           },
                           .onCompleted = [this](const QString&) { submit(); },
                           .autofocus = true},
                          this);
    column->addWidget(input_);
    column->addSpacing(12);  // 20 in all with the column's spacing

    confirm_ = ui::makeButton(ui::ButtonVariant::filled, {}, {}, 18, this);
    // The spinner sits in a layout inside the button, so it appears centred where the label was
    // once retext() has emptied the text.
    auto* spinnerBox = new QHBoxLayout(confirm_);
    spinnerBox->setContentsMargins(0, 0, 0, 0);
    spinner_ = new ui::CircularProgress(20, 2, confirm_);
    spinner_->setColorRole(ui::ColorRole::onSurfaceVariant);
    spinner_->hide();
    spinnerBox->addWidget(spinner_, 0, Qt::AlignCenter);
    connect(confirm_, &QPushButton::clicked, this, &CodeStep::submit);
    column->addWidget(confirm_);

    resend_ = ui::makeButton(ui::ButtonVariant::text, {}, {}, 18, this);
    connect(resend_, &QPushButton::clicked, this,
            [this] { async::spawn(runResend(), u"code resend failed"_s, u"auth"_s); });
    column->addWidget(resend_);

    back_ = ui::makeButton(ui::ButtonVariant::text, {}, {}, 18, this);
    connect(back_, &QPushButton::clicked, this, [this] {
        if (!busy_ && options_.back) options_.back();
    });
    column->addWidget(back_);

    watcher_.watch(appL10nProvider, [this](const AppL10n&) { retext(); });
    // Stays last: it ends in updateButtons(), which touches the buttons and the spinner, so these
    // must exist by now.
    startCooldown();
}

void CodeStep::setBusy(bool busy) {
    busy_ = busy;
    updateButtons();
}

void CodeStep::retext() {
    const AppL10n l = watcher_.read(appL10nProvider);
    const QString confirm = l.pick(u"Bestätigen"_s, u"Confirm"_s, u"Konfirmo"_s);
    // The visible label gives way to the spinner while busy, but the accessible name stays, so a
    // screen reader can still name the button.
    confirm_->setText(busy_ ? QString() : confirm);
    confirm_->setAccessibleName(confirm);
    // With 30 seconds left this reads "New code in 30s"; from 0 on it is the plain offer to send a
    // new code.
    const QString resend = secondsLeft_ >= 1
                               ? AppL10n::fill(l.pick(u"Erneut senden in {n}s"_s, u"New code in {n}s"_s,
                                                      u"Kod i ri pas {n}s"_s),
                                               {{u"n", QString::number(secondsLeft_)}})
                               : l.pick(u"Code erneut senden"_s, u"Send a new code"_s, u"Dërgo kod të ri"_s);
    resend_->setText(resend);
    resend_->setAccessibleName(resend);
    const QString back = l.pick(u"Andere E-Mail"_s, u"Use another email"_s, u"Email tjetër"_s);
    back_->setText(back);
    back_->setAccessibleName(back);
}

void CodeStep::updateButtons() {
    // Pins the current width before retext() empties the label, so the button cannot get narrower
    // while the spinner shows. The 0 lifts that limit again.
    if (busy_) confirm_->setMinimumWidth(confirm_->width());
    else confirm_->setMinimumWidth(0);
    spinner_->setVisible(busy_);
    confirm_->setEnabled(!busy_ && code_.size() >= 6);
    resend_->setEnabled(!busy_ && secondsLeft_ <= 0);
    back_->setEnabled(!busy_);
    retext();
}

// A code shorter than six digits or an empty verify callback makes this a no-op.
void CodeStep::submit() {
    if (code_.size() < 6 || !options_.verify) return;
    async::spawn(runVerify(code_), u"code check failed"_s, u"auth"_s);
}

// Takes the code by value, so later edits in the boxes do not change what is being checked. An
// accepted code leaves the digits in place; a refused one empties the boxes and puts the focus
// back on the first. If verify throws, the lines after the await are skipped and the digits stay
// too.
QCoro::Task<void> CodeStep::runVerify(QString code) {
    QPointer<CodeStep> self = this;
    auto verify = options_.verify;  // outlives the block while it runs
    const bool accepted = co_await verify(code);
    if (!self || accepted) co_return;
    input_->clear();
    code_.clear();
    updateButtons();
}

QCoro::Task<void> CodeStep::runResend() {
    if (busy_ || secondsLeft_ > 0 || !options_.resend) co_return;
    QPointer<CodeStep> self = this;
    auto resend = options_.resend;  // outlives the block while it runs
    // Holds the exception so that the cooldown can start first; the rethrow at the end then passes
    // it on to the spawned task.
    std::exception_ptr failure;
    try {
        co_await resend();
    } catch (...) {
        failure = std::current_exception();
    }
    // A failed request restarts the wait all the same.
    if (self) startCooldown();
    if (failure) std::rethrow_exception(failure);
}

// Used on construction and after each resend. Assigning timer_ destroys the previous timer, so two
// countdowns cannot run side by side.
void CodeStep::startCooldown() {
    secondsLeft_ = cooldownSeconds;
    timer_ = clock_->createTimer();
    timer_->start(1s, [this] { tick(); });
    updateButtons();
}

void CodeStep::tick() {
    secondsLeft_ = std::max(0, secondsLeft_ - 1);
    // Arms the timer again while seconds remain. From 30, the thirtieth tick takes 1 to 0, ends
    // the chain and lets updateButtons() enable the resend button.
    if (secondsLeft_ > 0) timer_->start(1s, [this] { tick(); });
    updateButtons();
}
