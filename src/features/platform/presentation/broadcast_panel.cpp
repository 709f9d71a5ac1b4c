/*
 * Builds the form for messaging a group and runs its requests. The constructor creates the widgets
 * mostly without texts and connects them; `retext` fills in the language whenever the localisation
 * callback runs. Both buttons start `send`, which differs only by its flag: count the recipients
 * or really send. `busy_` ties the parts together: `send` sets it for the length of a request and
 * `updateButtons` turns it into button states.
 */
#include "features/platform/presentation/broadcast_panel.h"

#include "core/l10n/providers.h"
#include "core/widgets/app_card.h"
#include "core/widgets/error_view.h"
#include "features/platform/data/providers.h"
#include "async/task.h"
#include "ui/buttons.h"
#include "ui/controls.h"
#include "ui/text.h"
#include "ui/theme.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The order is shared with the drop-down: item i stands for audiences[i] in the constructor, in
// `retext` and in `send`. Reordering also changes which audience the preselected index 1 means.
constexpr Audience audiences[] = {Audience::everyone, Audience::owners, Audience::workers, Audience::pending};

}  // namespace

// Labels for display only; the request carries the text from `segment`, whatever the language.
QString BroadcastPanel::audienceLabel(const AppL10n& l, Audience audience) {
    switch (audience) {
    case Audience::everyone: return l.pick(u"Alle"_s, u"Everyone"_s, u"Të gjithë"_s);
    case Audience::owners: return l.pick(u"Inhaber"_s, u"Owners"_s, u"Pronarët"_s);
    case Audience::workers: return l.pick(u"Mitarbeiter"_s, u"Workers"_s, u"Punëtorët"_s);
    case Audience::pending:
        return l.pick(u"Wartet auf Freischaltung"_s, u"Waiting for approval"_s, u"Presin aprovim"_s);
    }
    return {};
}

BroadcastPanel::BroadcastPanel(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), watcher_(container), l10n_(container.read(appL10nProvider)) {
    setObjectName(u"broadcastPanel"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    outer->addWidget(new AppCard({.child = body}, this));

    title_ = new ui::Text(QString(), ui::TextRole::titleMedium, body);
    subtitle_ = new ui::Text(QString(), ui::TextRole::bodySmall, body);
    subtitle_->setWordWrap(true);
    column->addWidget(title_);
    column->addWidget(subtitle_);

    // Channel and audience in one row, the channel centred on the drop-down
    // beside it and the drop-down's label above the drop-down alone.
    auto* choices = new QGridLayout();
    choices->setHorizontalSpacing(12);
    choices->setVerticalSpacing(6);
    // The order matters: `send` takes index 1 as push and anything else as e-mail. "Push" is the
    // same in all languages, so `retext` sets only the other segment's text.
    channel_ = new ui::SegmentedButton({{QString(), u"mail"_s}, {u"Push"_s, u"notifications"_s}}, body);
    channel_->setShowCheckmark(false);
    channel_->setSelected(0);
    audienceLabel_ = new ui::Text(QString(), ui::TextRole::labelLarge, body);
    audienceLabel_->setColorRole(ui::ColorRole::onSurfaceVariant);
    audience_ = new QComboBox(body);
    // The items are created without text, because `retext` labels them by index.
    for (Audience a : audiences) audience_->addItem(QString(), int(a));
    audience_->setCurrentIndex(1);  // owners
    choices->addWidget(audienceLabel_, 0, 1);
    choices->addWidget(channel_, 1, 0, Qt::AlignVCenter);
    choices->addWidget(audience_, 1, 1);
    choices->setColumnStretch(1, 1);
    column->addLayout(choices);

    subjectLabel_ = new ui::Text(QString(), ui::TextRole::labelLarge, body);
    subjectLabel_->setColorRole(ui::ColorRole::onSurfaceVariant);
    subject_ = new QLineEdit(body);
    column->addWidget(subjectLabel_);
    column->addWidget(subject_);
    messageLabel_ = new ui::Text(QString(), ui::TextRole::labelLarge, body);
    messageLabel_->setColorRole(ui::ColorRole::onSurfaceVariant);
    message_ = new QPlainTextEdit(body);
    // Tab moves on to the next control instead of typing a tab, so the buttons stay reachable by
    // keyboard.
    message_->setTabChangesFocus(true);
    const int line = message_->fontMetrics().lineSpacing();
    // Room for 5 to 12 lines plus 24 pixels: with a line spacing of 16 the height lies between 104
    // and 216.
    message_->setMinimumHeight(5 * line + 24);
    message_->setMaximumHeight(12 * line + 24);
    column->addWidget(messageLabel_);
    column->addWidget(message_);

    auto* actions = new QHBoxLayout();
    actions->setSpacing(12);
    count_ = ui::makeButton(ui::ButtonVariant::outlined, QString(), u"group"_s, 18, body);
    count_->setObjectName(u"broadcastCount"_s);
    send_ = ui::makeButton(ui::ButtonVariant::filled, QString(), u"send"_s, 18, body);
    send_->setObjectName(u"broadcastSend"_s);
    result_ = new ui::Text(QString(), ui::TextRole::bodySmall, body);
    result_->setObjectName(u"broadcastResult"_s);
    result_->setWordWrap(true);
    // Hidden means that there is no result; `resultText` relies on this.
    result_->hide();
    actions->addWidget(count_);
    actions->addWidget(send_);
    // The stretch gives the result the width the buttons leave, in which it wraps.
    actions->addWidget(result_, 1);
    column->addLayout(actions);

    // Typing stays possible during a request, and `busy_` keeps the buttons disabled through these
    // updates.
    connect(message_, &QPlainTextEdit::textChanged, this, [this] { updateButtons(); });
    // The click handler does not wait: `send` runs on as a spawned task and must cope with the
    // panel being gone when it resumes.
    connect(count_, &QPushButton::clicked, this, [this] { async::spawn(send(true), u"broadcast count"_s); });
    connect(send_, &QPushButton::clicked, this, [this] { async::spawn(send(false), u"broadcast"_s); });
    // The constructor never calls `retext` directly, so the first texts come through this callback
    // too.
    watcher_.watch(appL10nProvider, [this](const AppL10n& l10n) {
        l10n_ = l10n;
        retext();
    });
    // Sets the starting state: counting is possible, sending is not, as the message is still
    // empty.
    updateButtons();
}

// isHidden is true only when the label itself was hidden, so the text can be read even while the
// panel is not on screen; isVisible would not allow that.
QString BroadcastPanel::resultText() const { return result_->isHidden() ? QString() : result_->sourceText(); }

void BroadcastPanel::updateButtons() {
    count_->setEnabled(!busy_);
    // Counting needs no message, sending needs one that is not blank. The subject may stay empty
    // for both.
    send_->setEnabled(!busy_ && !message_->toPlainText().trimmed().isEmpty());
    // The progress icon appears on the send button during a count as well, since both share
    // `busy_`.
    ui::setButtonIcon(send_, busy_ ? u"progress_activity"_s : u"send"_s);
}

// Leaves the user's input and `result_` alone, so an earlier result keeps the language it was made
// in.
void BroadcastPanel::retext() {
    const AppL10n& l = l10n_;
    title_->setText(l.pick(u"Nachricht senden"_s, u"Send a message"_s, u"Dërgo mesazh"_s));
    subtitle_->setText(l.pick(u"An eine Gruppe – die Adressen bleiben in der Datenbank."_s,
                              u"To a group — the addresses never leave the database."_s,
                              u"Te një grup – adresat mbeten në bazën e të dhënave."_s));
    const QString mail = l.pick(u"E-Mail"_s, u"Email"_s, u"Email"_s);
    channel_->segment(0)->setText(mail);
    channel_->segment(0)->setAccessibleName(mail);
    channel_->segment(1)->setAccessibleName(u"Push"_s);
    audienceLabel_->setText(l.pick(u"Empfänger"_s, u"Recipients"_s, u"Marrësit"_s));
    audience_->setAccessibleName(audienceLabel_->sourceText());
    // Renames the items in place rather than refilling the list, which keeps the current
    // selection.
    for (int i = 0; i < audience_->count(); ++i) audience_->setItemText(i, audienceLabel(l, audiences[i]));
    subjectLabel_->setText(l.pick(u"Betreff"_s, u"Subject"_s, u"Subjekti"_s));
    subject_->setAccessibleName(subjectLabel_->sourceText());
    messageLabel_->setText(l.pick(u"Text"_s, u"Message"_s, u"Teksti"_s));
    message_->setAccessibleName(messageLabel_->sourceText());
    count_->setText(l.pick(u"Empfänger zählen"_s, u"Count recipients"_s, u"Numëro marrësit"_s));
    count_->setAccessibleName(count_->text());
    send_->setText(l.pick(u"Senden"_s, u"Send"_s, u"Dërgo"_s));
    send_->setAccessibleName(send_->text());
}

QCoro::Task<void> BroadcastPanel::send(bool test) {
    // Refuses a second request while one is running, even if the call does not come from a button.
    if (busy_) co_return;
    // Becomes null when the panel is destroyed. It has to be tested after the wait, on the normal
    // and the failing path, before any member is touched.
    QPointer<BroadcastPanel> self = this;
    // A copy, so one request reports in one language even if the user switches during the wait.
    const AppL10n l = l10n_;
    // Set before the first wait, so a second click already finds it true.
    busy_ = true;
    resultIsError_ = false;
    result_->hide();
    updateButtons();
    // currentIndex is -1 when nothing is selected; the lower bound of 0 keeps the array access in
    // range.
    const Audience audience = audiences[std::max(0, audience_->currentIndex())];
    const NoticeChannel channel = channel_->selected() == 1 ? NoticeChannel::push : NoticeChannel::email;
    // The local pointer keeps this repository alive until the answer arrives, even if the provider
    // moves to another one.
    auto repository = watcher_.read(platformRepositoryProvider);
    QString text;
    bool isError = false;
    try {
        // The inputs are read before the wait, so later edits do not affect this request. The call
        // is inside the try block, so an exception from starting it is reported as well.
        auto sending = repository->broadcast(audience, message_->toPlainText().trimmed(), channel,
                                             subject_->text().trimmed(), test);
        const BroadcastResult result = co_await std::move(sending);
        if (!self) co_return;
        isError = result.error.has_value();
        // Without an error, a count that finds 42 shows "42 recipients" and a sending that reached
        // 40 shows "Sent to 40." in English. Known codes get their own sentence, others are
        // appended to the general one.
        if (!result.error)
            text = test ? QString::number(result.recipients) + l.pick(u" Empfänger"_s, u" recipients"_s, u" marrës"_s)
                        : l.pick(u"An %1 gesendet."_s, u"Sent to %1."_s, u"U dërgua te %1."_s).arg(result.sent);
        else if (*result.error == u"push_not_configured")
            text = l.pick(u"Push ist noch nicht eingerichtet (FCM_SERVER_KEY fehlt)."_s,
                          u"Push is not set up yet (FCM_SERVER_KEY missing)."_s,
                          u"Push nuk është konfiguruar ende (mungon FCM_SERVER_KEY)."_s);
        else if (*result.error == u"mail_not_configured")
            text = l.pick(u"E-Mail ist noch nicht eingerichtet (RESEND_API_KEY fehlt)."_s,
                          u"Email is not set up yet (RESEND_API_KEY missing)."_s,
                          u"Email nuk është konfiguruar ende (mungon RESEND_API_KEY)."_s);
        else
            text = l.somethingWentWrong() + u" — "_s + *result.error;
    } catch (...) {
        if (!self) co_return;
        isError = true;
        text = l.somethingWentWrong() + u" — "_s + errorText(std::current_exception());
    }
    // Success and failure meet here, so `busy_` is released in both cases while the panel exists.
    resultIsError_ = isError;
    const ui::ColorScheme& c = ui::Theme::of().colorScheme;
    // Success uses the theme's tertiary colour, or the secondary one when no valid tertiary is
    // set.
    if (isError) result_->setColorRole(ui::ColorRole::error);
    else result_->setColor(c.tertiary.isValid() ? c.tertiary : c.secondary);
    result_->setText(text);
    result_->show();
    // Must come before updateButtons, which reads it; the other way round the buttons would stay
    // disabled. The message is not cleared, so it can be sent after a count.
    busy_ = false;
    updateButtons();
}
