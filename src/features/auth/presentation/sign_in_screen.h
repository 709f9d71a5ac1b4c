#pragma once

#include "async/subscription.h"
#include "features/auth/presentation/auth_scaffold.h"
#include "features/auth/presentation/code_step.h"
#include "router/router.h"
#include "state/container.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class AuthField;
class QPushButton;
namespace ui {
class SegmentedButton;
class Text;
}  // namespace ui

// The page where an existing account signs in, with its password or with a
// six-digit code mailed to it. It does not navigate after a sign-in: the
// router leaves the page when the signed-in account arrives.
class SignInScreen : public QWidget {
    Q_OBJECT
public:
    enum class SignInMethod { password, code };

    explicit SignInScreen(state::ProviderContainer& container, QWidget* parent = nullptr);

    SignInMethod method() const { return method_; }
    std::optional<QString> codeAddress() const { return codeAddress_; }
    AuthScaffold* scaffold() const { return scaffold_; }
    ui::SegmentedButton* methodSelector() const { return selector_; }
    QWidget* hintBox() const { return hint_; }
    AuthField* emailField() const { return email_; }
    AuthField* passwordField() const { return password_; }
    QPushButton* primaryButton() const { return primary_; }
    QPushButton* signUpButton() const { return signUp_; }
    CodeStep* codeStep() const { return codeStep_; }

private:
    void retext();
    void setMethod(SignInMethod method);
    void setBusy(bool busy);
    void submitPrimary();
    void showCodeStep(const QString& address);
    void leaveCodeStep();
    QCoro::Task<void> signInWithPassword();
    QCoro::Task<void> requestCode();

    state::ProviderContainer& container_;
    state::Watcher watcher_;
    async::Subscription errors_;
    AuthScaffold* scaffold_;
    QWidget* credentials_;
    ui::SegmentedButton* selector_;
    QWidget* hint_;
    ui::Text* hintText_;
    AuthField* email_;
    AuthField* password_;
    QPushButton* primary_;
    QPushButton* signUp_;
    QPointer<CodeStep> codeStep_;
    SignInMethod method_ = SignInMethod::password;
    std::optional<QString> codeAddress_;
    bool busy_ = false;
};

// The route's page.
QWidget* makeSignInScreen(state::ProviderContainer& container, const router::RouteMatch& match);
