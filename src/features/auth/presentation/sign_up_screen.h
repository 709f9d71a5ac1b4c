#pragma once

#include "async/subscription.h"
#include "features/auth/presentation/auth_controller.h"
#include "features/auth/presentation/auth_scaffold.h"
#include "features/auth/presentation/code_step.h"
#include "router/router.h"
#include "state/container.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <exception>
#include <optional>

class AuthField;
class ChoiceGrid;
class QPushButton;
class QStackedLayout;
class WizardScaffold;
namespace ui {
class Text;
}

// The five-step wizard that registers a new firm and its owner: e-mail,
// trade, team size, firm and owner name, password. When the service mails a
// confirmation code the page turns into the code page. The answers go into
// the firm's profile once the new owner is signed in.
class SignUpScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int stepCount = 5;

    SignUpScreen(state::ProviderContainer& container, std::optional<QString> email, QWidget* parent = nullptr);

    int step() const { return step_; }
    QString trade() const { return trade_; }
    QString teamSize() const { return teamSize_; }
    QString errorText() const { return errorText_; }
    std::optional<QString> codeAddress() const { return codeAddress_; }

    WizardScaffold* wizard() const { return wizard_; }
    AuthField* emailField() const { return email_; }
    AuthField* firmNameField() const { return firmName_; }
    AuthField* fullNameField() const { return fullName_; }
    AuthField* passwordField() const { return password_; }
    ChoiceGrid* tradeGrid() const { return tradeGrid_; }
    ChoiceGrid* teamSizeGrid() const { return teamGrid_; }
    QPushButton* signInButton() const { return signIn_; }
    AuthScaffold* codePage() const { return codePage_; }
    CodeStep* codeStep() const { return codeStep_; }

    // The Next action of the current step.
    void next();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void retext();
    void rebuildGrids();
    void render();
    void back();
    void setBusy(bool busy);
    void showFailure(std::exception_ptr error);
    void showCodePage(const QString& address);
    void leaveCodePage();
    void retextCodePage();
    SignUpAnswers answers() const;
    QCoro::Task<void> submit();
    QCoro::Task<bool> verifyCode(QString code);

    state::ProviderContainer& container_;
    state::Watcher watcher_;
    async::Subscription errors_;
    QStackedLayout* pages_;
    WizardScaffold* wizard_;
    QList<QWidget*> bodies_;
    AuthField* email_;
    ChoiceGrid* tradeGrid_ = nullptr;
    ChoiceGrid* teamGrid_ = nullptr;
    AuthField* firmName_;
    AuthField* fullName_;
    AuthField* password_;
    ui::Text* footerText_;
    QPushButton* signIn_;
    QPointer<AuthScaffold> codePage_;
    QPointer<CodeStep> codeStep_;
    int step_ = 0;
    QString trade_;
    QString teamSize_;
    QString errorText_;
    std::optional<QString> codeAddress_;
    bool busy_ = false;
    bool focused_ = false;
};

// The route's page; the query parameter "email" prefills the first step.
QWidget* makeSignUpScreen(state::ProviderContainer& container, const router::RouteMatch& match);
