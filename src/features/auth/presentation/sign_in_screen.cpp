/*
 * Signs a user in with a password or with a mailed code, all on one page. The scaffold shows
 * either credentials_, which is kept for the whole life of the page, or a CodeStep that is created
 * when a code has been requested and deleted on the way back. codeAddress_ is set exactly while
 * the code step is meant to show, and retext() picks the title from it. Requests go through the
 * auth controller, whose state comes back by two routes: the watch feeds setBusy(), and the
 * listener shows errors in a snack bar. After a change of method or step, texts are set first and
 * the card is animated last.
 */
#include "features/auth/presentation/sign_in_screen.h"

#include "async/task.h"
#include "core/l10n/providers.h"
#include "core/utils/validators.h"
#include "core/widgets/button_busy_ring.h"
#include "features/auth/presentation/auth_controller.h"
#include "features/auth/presentation/auth_error_message.h"
#include "features/auth/presentation/auth_field.h"
#include "features/auth/presentation/auth_navigation.h"
#include "features/auth/presentation/auth_scaffold.h"
#include "features/auth/presentation/code_step.h"
#include "ui/buttons.h"
#include "ui/controls.h"
#include "ui/icons.h"
#include "ui/progress.h"
#include "ui/snack_bar.h"
#include "ui/text.h"
#include "ui/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The rounded note of the code method.
class HintBox final : public QWidget {
public:
    explicit HintBox(QWidget* parent) : QWidget(parent) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(14, 12, 14, 12);
        row->setSpacing(10);
        row->addWidget(new ui::IconView(u"info"_s, 20, ui::ColorRole::secondary, this), 0, Qt::AlignTop);
        text = new ui::Text({}, ui::TextRole::bodySmall, this);
        text->setWordWrap(true);
        row->addWidget(text, 1);
        // paintEvent() looks up the colour each time it runs, so a repaint is enough to follow a
        // theme change.
        ui::onThemeChanged(this, [this] { update(); });
    }
    // Public so that SignInScreen can fill it in its own retext().
    ui::Text* text;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(ui::Theme::of().colorScheme.surfaceContainerHigh);
        p.drawRoundedRect(QRectF(rect()), 12, 12);
    }
};

}  // namespace

SignInScreen::SignInScreen(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container), watcher_(container) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scaffold_ = new AuthScaffold(container, this);
    outer->addWidget(scaffold_);

    credentials_ = new QWidget(this);
    auto* column = new QVBoxLayout(credentials_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    // The order matters: index 0 is the password and index 1 the code, here as well as in
    // setMethod() and retext().
    selector_ = new ui::SegmentedButton({{{}, u"lock"_s}, {{}, u"mail"_s}}, credentials_);
    selector_->setShowCheckmark(false);
    selector_->setSelected(0);
    connect(selector_, &ui::SegmentedButton::selectionChanged, this,
            [this](int index) { setMethod(index == 1 ? SignInMethod::code : SignInMethod::password); });
    column->addWidget(selector_);
    auto* hint = new HintBox(credentials_);
    hint_ = hint;
    hintText_ = hint->text;
    // Matches the selector, which starts on the password; setMethod() shows the note for the code
    // method.
    hint_->hide();
    column->addWidget(hint_);

    email_ = new AuthField({.icon = u"alternate_email"_s}, credentials_);
    email_->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    // The validator is built anew for each check, so its messages use the language that is current
    // at that moment.
    email_->setCheck([this](const std::optional<QString>& v) { return Validators(container_.read(appL10nProvider)).email(v); });
    // With the password method, submitting the email moves on to the password field; with the code
    // method there is no further field, so it requests the code at once.
    connect(email_, &AuthField::submitted, this, [this] {
        if (method_ == SignInMethod::password) password_->edit()->setFocus(Qt::TabFocusReason);
        else if (!busy_) async::spawn(requestCode(), u"code request failed"_s, u"auth"_s);
    });
    column->addWidget(email_);
    password_ = new AuthField({.icon = u"lock"_s, .password = true, .eyeTooltip = true}, credentials_);
    password_->setCheck(
        [this](const std::optional<QString>& v) { return Validators(container_.read(appL10nProvider)).password(v); });
    connect(password_, &AuthField::submitted, this, [this] {
        if (!busy_) async::spawn(signInWithPassword(), u"sign-in failed"_s, u"auth"_s);
    });
    column->addWidget(password_);

    column->addSpacing(4);
    primary_ = ui::makeButton(ui::ButtonVariant::filled, {}, u"login"_s, 20, credentials_);
    primary_->setIconSize({20, 20});
    // No pointer is kept: setBusy() finds the ring as a child of primary_ and uses it without a
    // null check, so it must exist before the first call.
    new ButtonBusyRing(primary_, 20);
    connect(primary_, &QPushButton::clicked, this, &SignInScreen::submitPrimary);
    column->addWidget(primary_);
    signUp_ = ui::makeButton(ui::ButtonVariant::outlined, {}, u"person_add"_s, 18, credentials_);
    connect(signUp_, &QPushButton::clicked, this, [this] {
        if (!busy_) goToRoute(container_, u"signUp"_s);
    });
    column->addWidget(signUp_);
    scaffold_->setChildren({credentials_});

    // These follow the widgets, since retext() and setBusy() use nearly all of them.
    watcher_.watch(appL10nProvider, [this](const AppL10n&) { retext(); });
    watcher_.watch(authControllerProvider, [this](const AuthController::Status& s) { setBusy(s.isLoading()); });
    // Errors of the controller surface here whichever call caused them, so the coroutines below
    // show no messages of their own. Other states are ignored.
    errors_ = container.listen(authControllerProvider, [this](const AuthController::Status& s) {
        if (!s.hasError()) return;
        ui::showSnackBar(this, authErrorMessage(container_.read(appL10nProvider), s.error()));
    });
    email_->edit()->setFocus();
}

// Also updates texts of the credentials while the code step covers them, so going back after a
// language change shows the right language.
void SignInScreen::retext() {
    const AppL10n l = container_.read(appL10nProvider);
    if (codeAddress_) {
        scaffold_->setTitle(l.pick(u"Code eingeben"_s, u"Enter the code"_s, u"Shkruani kodin"_s));
        scaffold_->setSubtitle(AppL10n::fill(l.pick(u"Wir haben einen 6-stelligen Code an {email} geschickt."_s,
                                                    u"We sent a 6-digit code to {email}."_s,
                                                    u"Dërguam një kod 6-shifror te {email}."_s),
                                             {{u"email", *codeAddress_}}));
    } else {
        scaffold_->setTitle(l.pick(u"Willkommen zurück"_s, u"Welcome back"_s, u"Mirë se u ktheve"_s));
        scaffold_->setSubtitle(
            l.pick(u"Melden Sie sich mit Passwort an — oder lassen Sie sich einen Code per E-Mail schicken."_s,
                   u"Sign in with your password — or have a code mailed to you."_s,
                   u"Hyni me fjalëkalim — ose merrni një kod në e-mail."_s));
    }
    const QString passwordText = l.pick(u"Passwort"_s, u"Password"_s, u"Fjalëkalimi"_s);
    const QString codeText = l.pick(u"Code eingeben"_s, u"Enter the code"_s, u"Shkruani kodin"_s);
    selector_->segment(0)->setText(passwordText);
    selector_->segment(0)->setAccessibleName(passwordText);
    selector_->segment(1)->setText(codeText);
    selector_->segment(1)->setAccessibleName(codeText);
    // The new labels can differ in width, so the layout is told to ask the segments for their size
    // again.
    selector_->segment(0)->updateGeometry();
    selector_->segment(1)->updateGeometry();
    hintText_->setText(l.pick(u"Wir schicken Ihnen einen 6-stelligen Code an Ihre E-Mail. Kein Passwort nötig."_s,
                              u"We mail you a 6-digit code. No password needed."_s,
                              u"Ju dërgojmë një kod me 6 shifra në e-mail. Pa fjalëkalim."_s));
    email_->setLabel(l.pick(u"E-Mail"_s, u"Email"_s, u"Email"_s));
    password_->setLabel(passwordText);
    const bool code = method_ == SignInMethod::code;
    const QString primary = code ? l.pick(u"Code senden"_s, u"Send code"_s, u"Dërgo kodin"_s)
                                 : l.pick(u"Anmelden"_s, u"Sign in"_s, u"Kyçu"_s);
    primary_->setText(primary);
    primary_->setAccessibleName(primary);
    const QString signUp =
        l.pick(u"Noch kein Konto? Registrieren"_s, u"No account yet? Sign up"_s, u"Nuk keni llogari? Regjistrohuni"_s);
    signUp_->setText(signUp);
    signUp_->setAccessibleName(signUp);
    // Applies the button icon again, because it depends on the method as well as on the busy
    // state. This is how setMethod() gets from "login" to "send" without touching the icon itself.
    setBusy(busy_);
}

// method_ is set first because retext() reads it for the button label and icon. Visibility and
// texts are settled before animateToContent(), so that the card heads for its final height.
void SignInScreen::setMethod(SignInMethod method) {
    method_ = method;
    const bool code = method == SignInMethod::code;
    selector_->setSelected(code ? 1 : 0);
    hint_->setVisible(code);
    password_->setVisible(!code);
    retext();
    scaffold_->animateToContent();
}

void SignInScreen::setBusy(bool busy) {
    busy_ = busy;
    const bool code = method_ == SignInMethod::code;
    primary_->findChild<ButtonBusyRing*>()->setSpinning(busy, code ? u"send"_s : u"login"_s, 20);
    primary_->setEnabled(!busy);
    signUp_->setEnabled(!busy);
    // The code step has its own buttons and spinner, so the state is passed on while such a step
    // exists.
    if (codeStep_) codeStep_->setBusy(busy);
}

void SignInScreen::submitPrimary() {
    if (busy_) return;
    if (method_ == SignInMethod::code) async::spawn(requestCode(), u"code request failed"_s, u"auth"_s);
    else async::spawn(signInWithPassword(), u"sign-in failed"_s, u"auth"_s);
}

QCoro::Task<void> SignInScreen::signInWithPassword() {
    // Both checks run before either result is tested; joined with && directly, a bad email would
    // keep the password from being checked at all.
    const bool emailOk = email_->validate();
    const bool passwordOk = password_->validate();
    if (!emailOk || !passwordOk) co_return;
    // The outcome is not used here. Success and failure reach the page through the controller's
    // state, and no member is touched after the await.
    co_await container_.read(authControllerProvider.notifier()).signIn(email_->text(), password_->text());
}

// The page may be destroyed while the request runs. The container reference and the email are
// therefore taken into locals beforehand, and self is tested before anything of the page is used.
QCoro::Task<void> SignInScreen::requestCode() {
    if (!email_->validate()) co_return;
    QPointer<SignInScreen> self = this;
    state::ProviderContainer& c = container_;
    const QString email = email_->text();
    co_await c.read(authControllerProvider.notifier()).requestSignInCode(email, c.read(appL10nProvider).localeName());
    // The request's own result is not looked at; an error in the controller's state is what marks
    // a failure, and the credentials then stay on screen.
    if (!self || c.read(authControllerProvider).hasError()) co_return;
    showCodeStep(email.trimmed());
}

// Replaces the credentials with a new CodeStep. They are hidden rather than deleted, so what the
// user typed is still there on return.
void SignInScreen::showCodeStep(const QString& address) {
    codeAddress_ = address;
    state::ProviderContainer& c = container_;
    codeStep_ = new CodeStep(
        c,
        {.verify = [&c, address](QString code) {
             return c.read(authControllerProvider.notifier()).verifySignInCode(std::move(code), address);
         },
         .resend = [&c, address] {
             // The step expects a task without a value, so the request's result is dropped.
             return async::dropResult(c.read(authControllerProvider.notifier())
                                     .requestSignInCode(address, c.read(appL10nProvider).localeName()));
         },
         .back = [this] { leaveCodeStep(); }},
        this);
    // A new step starts out as not busy and would otherwise learn the current state just at the
    // next change.
    codeStep_->setBusy(busy_);
    scaffold_->setChildren({codeStep_});
    retext();
    scaffold_->animateToContent();
}

// The address and the pointer are cleared before retext(): the first brings back the sign-in
// title, the second keeps the setBusy() call inside it away from the step being discarded.
// Clearing an already empty address or step does no harm.
void SignInScreen::leaveCodeStep() {
    codeAddress_.reset();
    if (CodeStep* step = codeStep_.data()) {
        codeStep_.clear();
        step->deleteLater();  // its back button is still on the stack
    }
    scaffold_->setChildren({credentials_});
    retext();
    scaffold_->animateToContent();
    email_->edit()->setFocus();
}

// Returned without a parent, so ownership passes to the caller.
QWidget* makeSignInScreen(state::ProviderContainer& container, const router::RouteMatch&) {
    return new SignInScreen(container);
}
