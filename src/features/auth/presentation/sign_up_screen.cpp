/*
 * Walks a new owner through five wizard steps and then, if the outcome asks for it, a code page
 * stacked over the wizard. The answers live in the fields and in trade_ and teamSize_; step_,
 * busy_ and errorText_ decide what render() hands to the wizard, so a change to one of these shows
 * up only after render(). next() validates the current step and either advances or starts
 * submit(), which passes the answers to the auth controller. While codeAddress_ is set, the code
 * page is in charge and next() does nothing; leaveCodePage() gives control back to the wizard.
 */
#include "features/auth/presentation/sign_up_screen.h"

#include "async/task.h"
#include "core/l10n/providers.h"
#include "core/utils/validators.h"
#include "core/widgets/choice_grid.h"
#include "core/widgets/wizard_scaffold.h"
#include "features/auth/presentation/auth_controller.h"
#include "features/auth/presentation/auth_error_message.h"
#include "features/auth/presentation/auth_field.h"
#include "features/auth/presentation/auth_navigation.h"
#include "features/auth/presentation/auth_scaffold.h"
#include "features/auth/presentation/code_step.h"
#include "features/company/presentation/firm_choices.h"
#include "log/developer_log.h"
#include "ui/buttons.h"
#include "ui/text.h"

#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// An empty label means that the question is still unanswered, so the grid starts with no tile
// selected.
std::optional<QString> selection(const QString& label) {
    return label.isEmpty() ? std::nullopt : std::optional<QString>(label);
}

}  // namespace

// Builds the widgets first and registers the watchers last, because retext() and setBusy() both
// end in render(), which reads bodies_, the footer text and the sign-in button.
SignUpScreen::SignUpScreen(state::ProviderContainer& container, std::optional<QString> email, QWidget* parent)
    : QWidget(parent), container_(container), watcher_(container) {
    pages_ = new QStackedLayout(this);
    pages_->setContentsMargins(0, 0, 0, 0);
    wizard_ = new WizardScaffold({}, this);
    pages_->addWidget(wizard_);

    // Wraps a field in a margin-free column owned by the page. Adding the field to the layout also
    // gives it its parent, which is why the callers may create it without one.
    auto single = [this](QWidget* field) {
        auto* body = new QWidget(this);
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(16);
        column->addWidget(field);
        return body;
    };

    email_ = new AuthField({.icon = u"alternate_email"_s});
    email_->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    // A prefill made only of blanks trims to nothing and leaves the field untouched.
    const QString prefill = email.value_or(QString()).trimmed();
    if (!prefill.isEmpty()) email_->setText(prefill);
    // Submitting the e-mail or password field acts like the primary button; the two name fields
    // have no such connection.
    connect(email_, &AuthField::submitted, this, &SignUpScreen::next);
    bodies_.append(single(email_));
    // The list index is the step number, so these two places must exist before rebuildGrids()
    // assigns to bodies_[1] and bodies_[2].
    bodies_.append(nullptr);  // the grids are made per language
    bodies_.append(nullptr);

    firmName_ = new AuthField({.capitalizeWords = true});
    auto* names = single(firmName_);
    // This field needs its body as parent from the start and joins the same column below the firm
    // name, since step 3 asks for both.
    fullName_ = new AuthField({.icon = u"badge"_s, .capitalizeWords = true}, names);
    names->layout()->addWidget(fullName_);
    bodies_.append(names);

    password_ = new AuthField({.icon = u"lock"_s, .password = true});
    connect(password_, &AuthField::submitted, this, &SignUpScreen::next);
    bodies_.append(single(password_));
    // The bodies are already children of the page and would appear together with it; they stay
    // hidden until render() gives one to the wizard. The two empty grid places are skipped.
    for (QWidget* body : bodies_)
        if (body) body->hide();

    footerText_ = new ui::Text({}, ui::TextRole::bodySmall, this);
    footerText_->setWordWrap(true);
    footerText_->setAlignment(Qt::AlignHCenter);
    footerText_->setColorRole(ui::ColorRole::onSurfaceVariant);
    footerText_->hide();
    signIn_ = ui::makeButton(ui::ButtonVariant::text, {}, {}, 18, this);
    signIn_->hide();
    connect(signIn_, &QPushButton::clicked, this, [this] {
        if (!busy_) goToRoute(container_, u"signIn"_s);
    });

    watcher_.watch(appL10nProvider, [this](const AppL10n&) { retext(); });
    watcher_.watch(authControllerProvider, [this](const AuthController::Status& s) { setBusy(s.isLoading()); });
    // Errors in the controller's state take the same path to the screen as the exceptions caught
    // in submit() and verifyCode().
    errors_ = container.listen(authControllerProvider, [this](const AuthController::Status& s) {
        if (s.hasError()) showFailure(s.error());
    });
}

// Focuses the e-mail field the first time the page is shown on step 0. focused_ keeps a later show
// from pulling the focus away from wherever the user left it.
void SignUpScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!focused_ && step_ == 0) {
        focused_ = true;
        email_->edit()->setFocus(Qt::OtherFocusReason);
    }
}

// Sets every text that depends on the language. pick() is given the German, English and Albanian
// wording in that order throughout.
void SignUpScreen::retext() {
    const AppL10n l = container_.read(appL10nProvider);
    email_->setLabel(l.pick(u"E-Mail"_s, u"Email"_s, u"Email"_s));
    firmName_->setLabel(l.pick(u"Firmenname"_s, u"Company name"_s, u"Emri i firmës"_s));
    fullName_->setLabel(l.pick(u"Vollständiger Name"_s, u"Full name"_s, u"Emri i plotë"_s));
    fullName_->setSupportingText(
        l.pick(u"So erscheinen Sie für Ihr Team."_s, u"This is how your team sees you."_s, u"Kështu ju sheh ekipi juaj."_s));
    password_->setLabel(l.pick(u"Passwort"_s, u"Password"_s, u"Fjalëkalimi"_s));
    footerText_->setText(
        l.pick(u"Sie sind Mitarbeiter? Ihr Chef legt Sie an — danach melden Sie sich hier mit Ihrer E-Mail an."_s,
               u"You are a worker? Your boss adds you — then sign in here with your email."_s,
               u"Jeni punëtor? Shefi juaj ju shton — pastaj hyni këtu me e-mailin tuaj."_s));
    const QString signIn =
        l.pick(u"Schon ein Konto? Anmelden"_s, u"Already have an account? Sign in"_s, u"Keni llogari? Kyçuni"_s);
    signIn_->setText(signIn);
    signIn_->setAccessibleName(signIn);
    // The order matters: the old grids are about to be deleted, so the new ones must be in bodies_
    // before render() passes the current body to the wizard.
    rebuildGrids();
    render();
    retextCodePage();
}

// The tiles' labels are the stored answers, so a grid is made anew in each
// language; an answer given in another language then matches no tile.
void SignUpScreen::rebuildGrids() {
    const AppL10n l = container_.read(appL10nProvider);
    // Deletion is deferred because the wizard may still be showing the old grid until the render()
    // that follows. On the first call both pointers are null.
    for (ChoiceGrid* old : {tradeGrid_, teamGrid_})
        if (old) old->deleteLater();
    // trade_ is not reset here, so an answer picked before a language change is still submitted
    // unless the user picks another tile. The callback looks up tradeGrid_ when it runs and so
    // reaches the current grid.
    tradeGrid_ = new ChoiceGrid({.options = tradeOptions(l), .selected = selection(trade_),
                                 .onSelect = [this](const QString& label) {
                                     trade_ = label;
                                     tradeGrid_->setSelected(label);
                                 }},
                                this);
    teamGrid_ = new ChoiceGrid({.options = teamSizeOptions(l), .selected = selection(teamSize_),
                                .onSelect = [this](const QString& label) {
                                    teamSize_ = label;
                                    teamGrid_->setSelected(label);
                                }},
                               this);
    tradeGrid_->hide();
    teamGrid_->hide();
    bodies_[1] = tradeGrid_;
    bodies_[2] = teamGrid_;
}

// Rebuilds the wizard's complete options from the current state instead of patching single parts,
// so it can be called after any change.
void SignUpScreen::render() {
    const AppL10n l = container_.read(appL10nProvider);
    // One row per step and one column per language, in the order in which pick() takes them below.
    // A new step needs a row in both tables, an entry in bodies_ and a new stepCount.
    static const QString titles[stepCount][3] = {
        {u"Wie erreichen wir Sie?"_s, u"How do we reach you?"_s, u"Si t'ju gjejmë?"_s},
        {u"Was für ein Betrieb sind Sie?"_s, u"What kind of business are you?"_s, u"Çfarë lloj firme jeni?"_s},
        {u"Wie viele arbeiten mit?"_s, u"How many of you are there?"_s, u"Sa veta punoni?"_s},
        {u"Wie heißt Ihr Betrieb?"_s, u"What is your business called?"_s, u"Si quhet firma juaj?"_s},
        {u"Zum Schluss ein Passwort"_s, u"Finally, a password"_s, u"Në fund një fjalëkalim"_s}};
    static const QString hints[stepCount][3] = {
        {u"An diese Adresse melden Sie sich später an."_s, u"You will sign in with this address."_s,
         u"Me këtë adresë do të hyni më vonë."_s},
        {u"Damit die Beispiele und Vorlagen zu Ihrer Arbeit passen."_s,
         u"So the examples and templates match your work."_s,
         u"Që shembujt dhe modelet t'i përshtaten punës suaj."_s},
        {u"Nur zur Orientierung — Sie können jederzeit mehr freigeben."_s,
         u"Just for orientation — you can approve more at any time."_s,
         u"Vetëm për orientim — mund të aprovoni më shumë kurdo."_s},
        {u"Der Name steht auf Angeboten und Rechnungen."_s, u"The name goes on quotes and invoices."_s,
         u"Emri del në oferta dhe fatura."_s},
        {u"Mindestens 6 Zeichen. Danach kann es losgehen."_s, u"At least 6 characters. Then you are in."_s,
         u"Së paku 6 karaktere. Pastaj filloni."_s}};
    const auto& t = titles[step_];
    const auto& h = hints[step_];
    WizardScaffold::Options o;
    o.stepLabel = l.pick(u"In zwei Minuten startklar"_s, u"Ready in two minutes"_s, u"Gati për dy minuta"_s);
    o.title = l.pick(t[0], t[1], t[2]);
    o.subtitle = l.pick(h[0], h[1], h[2]);
    o.body = bodies_[step_];
    o.error = errorText_;
    o.stepCount = stepCount;
    o.currentStep = step_;
    // With stepCount 5, steps 0 to 3 offer to continue and step 4 offers to create the account.
    o.primaryLabel = step_ < stepCount - 1 ? l.pick(u"Weiter"_s, u"Continue"_s, u"Vazhdo"_s)
                                           : l.pick(u"Konto erstellen"_s, u"Create account"_s, u"Krijo llogari"_s);
    o.onPrimary = [this] { next(); };
    // The first step gets no back handler, which matches the check in back().
    if (step_ > 0) o.onBack = [this] { back(); };
    o.backLabel = l.pick(u"Zurück"_s, u"Back"_s, u"Prapa"_s);
    o.busy = busy_;
    if (step_ == 0) o.footer = {footerText_, signIn_};
    wizard_->setOptions(std::move(o));
    // The sign-in button belongs to this page and is only lent to the footer, so it is disabled
    // separately from the wizard's busy option.
    signIn_->setEnabled(!busy_);
}

// Follows the controller's loading state. The code step is told as well, but only while a code
// page exists.
void SignUpScreen::setBusy(bool busy) {
    busy_ = busy;
    render();
    if (codeStep_) codeStep_->setBusy(busy);
}

void SignUpScreen::next() {
    // Fields can also trigger this method, so it guards itself: a second call during a request, or
    // one while the code page is open, would start another sign-up.
    if (busy_ || codeAddress_) return;
    const Validators check(container_.read(appL10nProvider));
    std::optional<QString> error;
    // Steps 1 and 2 have no check and step 3 checks only the full name, so trade, team size and
    // firm name may all be left empty.
    if (step_ == 0) error = check.email(email_->text());
    else if (step_ == 3) error = check.required(fullName_->text());
    else if (step_ == 4) error = check.password(password_->text());
    if (error) {
        errorText_ = *error;
        render();
        return;
    }
    errorText_.clear();
    if (step_ < stepCount - 1) {
        ++step_;
        render();
        // Focus moves only after render() has handed the new step's body to the wizard. The grid
        // steps have no text field to focus.
        if (step_ == 3) firmName_->edit()->setFocus(Qt::OtherFocusReason);
        else if (step_ == 4) password_->edit()->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Takes an earlier error off the screen before the request starts.
    render();
    async::spawn(submit(), u"sign-up failed"_s, u"auth"_s);
}

void SignUpScreen::back() {
    if (busy_ || step_ == 0) return;
    --step_;
    render();
}

// Stores the message already translated, in the language in use when the failure arrives.
void SignUpScreen::showFailure(std::exception_ptr error) {
    errorText_ = authErrorMessage(container_.read(appL10nProvider), error);
    render();
}

// Trade and team size are the tile labels as chosen; only the firm name is typed and therefore
// trimmed.
SignUpAnswers SignUpScreen::answers() const {
    return {.trade = trade_, .firmName = firmName_->text().trimmed(), .teamSize = teamSize_};
}

// Everything needed is copied out of the page before the await, because the page may be destroyed
// while the request runs. After it, the container is reached through the local reference and the
// page only after checking self.
QCoro::Task<void> SignUpScreen::submit() {
    QPointer<SignUpScreen> self = this;
    state::ProviderContainer& c = container_;
    const QString email = email_->text();
    const QString fullName = fullName_->text();
    const QString password = password_->text();
    const SignUpAnswers a = answers();
    c.read(signUpInProgressProvider.notifier()).set(true);
    std::exception_ptr failure;
    try {
        // The controller saves the answers: this page may be gone by then.
        auto signUp = c.read(authControllerProvider.notifier()).signUp(email, fullName, password, a);
        const SignUpOutcome outcome = co_await std::move(signUp);
        // Any other outcome changes nothing on this page. The trimmed address is kept because the
        // code page uses it for display, verification and resending.
        if (self && outcome == SignUpOutcome::needsCode) showCodePage(email.trimmed());
    } catch (...) {
        // The account may exist although a follow-up failed (its employee
        // record, the saving of the answers): say so like any failure.
        failure = std::current_exception();
    }
    // Catching the exception first lets this line run after success and failure alike, so the flag
    // cannot stay set.
    c.read(signUpInProgressProvider.notifier()).set(false);
    if (!failure) co_return;
    // Without a page to show it on, the failure goes to the log instead of being lost.
    if (self) self->showFailure(failure);
    else devlog::write(u"sign-up follow-up failed"_s, u"auth"_s, failure);
}

// Checks the code for the code step and yields whether it was accepted; an exception counts as not
// accepted. As in submit(), the values are copied before the await, here also because
// leaveCodePage() clears codeAddress_.
QCoro::Task<bool> SignUpScreen::verifyCode(QString code) {
    QPointer<SignUpScreen> self = this;
    state::ProviderContainer& c = container_;
    const QString address = codeAddress_.value_or(QString());
    const QString fullName = fullName_->text();
    const SignUpAnswers a = answers();
    c.read(signUpInProgressProvider.notifier()).set(true);
    bool accepted = false;
    std::exception_ptr failure;
    try {
        auto verify = c.read(authControllerProvider.notifier()).verifySignUpCode(code, address, fullName, a);
        accepted = co_await std::move(verify);
    } catch (...) {
        failure = std::current_exception();
    }
    c.read(signUpInProgressProvider.notifier()).set(false);
    if (failure) {
        if (self) self->showFailure(failure);
        else devlog::write(u"sign-up follow-up failed"_s, u"auth"_s, failure);
    }
    co_return accepted;
}

void SignUpScreen::showCodePage(const QString& address) {
    // Must be set first: retextCodePage() returns early without an address, and next() relies on
    // it to stay inactive.
    codeAddress_ = address;
    state::ProviderContainer& c = container_;
    codePage_ = new AuthScaffold(c, this);
    codeStep_ = new CodeStep(
        c,
        {.verify = [this](QString code) { return verifyCode(std::move(code)); },
         .resend = [&c, address] {
             return async::dropResult(c.read(authControllerProvider.notifier())
                                     .requestSignInCode(address, c.read(appL10nProvider).localeName()));
         },
         .back = [this] { leaveCodePage(); }},
        codePage_);
    // The new step has missed earlier setBusy() calls, so it is given the current state.
    codeStep_->setBusy(busy_);
    codePage_->setChildren({codeStep_});
    retextCodePage();
    pages_->addWidget(codePage_);
    pages_->setCurrentWidget(codePage_);
}

// Also runs on each language change, when there is usually no code page; it then does nothing. The
// {email} placeholder is filled with the stored address.
void SignUpScreen::retextCodePage() {
    if (!codePage_ || !codeAddress_) return;
    const AppL10n l = container_.read(appL10nProvider);
    codePage_->setTitle(l.pick(u"Code eingeben"_s, u"Enter the code"_s, u"Shkruani kodin"_s));
    codePage_->setSubtitle(AppL10n::fill(l.pick(u"Wir haben einen 6-stelligen Code an {email} geschickt."_s,
                                                u"We sent a 6-digit code to {email}."_s,
                                                u"Dërguam një kod 6-shifror te {email}."_s),
                                         {{u"email", *codeAddress_}}));
}

// Returns to the wizard with step_ and the fields unchanged, so the user can correct the answers
// and submit again.
void SignUpScreen::leaveCodePage() {
    codeAddress_.reset();
    pages_->setCurrentWidget(wizard_);
    if (AuthScaffold* page = codePage_.data()) {
        // Clearing both pointers now, before the deferred deletion, keeps setBusy() and
        // retextCodePage() from reaching a page that is on its way out.
        codePage_.clear();
        codeStep_.clear();
        pages_->removeWidget(page);
        page->hide();
        page->deleteLater();  // its back button is still on the stack
    }
    render();
}

// A missing parameter becomes nullopt, which the constructor treats like an empty address.
QWidget* makeSignUpScreen(state::ProviderContainer& container, const router::RouteMatch& match) {
    const auto email = match.queryParams.constFind(u"email"_s);
    return new SignUpScreen(container, email == match.queryParams.constEnd() ? std::nullopt
                                                                             : std::optional<QString>(*email));
}
