#pragma once

#include "features/company/domain/company.h"
#include "state/async_value.h"
#include "state/container.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <optional>

class AppL10n;
class AuthField;
class CompanyLogo;
class ErrorView;
class QBoxLayout;
class QPushButton;
class QStackedLayout;
class SettingsSection;
namespace ui {
class Switch;
class Text;
}  // namespace ui

// The firm's name and logo and the protocol mails, on the administration
// page. Its fields exist only once the firm's profile has arrived (a spinner
// before, the error view when it failed first) and are filled from that
// profile once, so a save never writes blanks over a stored name or
// address. When the profile starts again (a firm switch, another account)
// the spinner shows until the new profile has come, and the fields are
// filled again from it: nothing is written with values of another firm.
// The logo, "Logo entfernen", the switch and its hint follow the stored
// profile. Writes go through the company controller.
class CompanyPanel : public QWidget {
    Q_OBJECT
public:
    explicit CompanyPanel(state::ProviderContainer& container, QWidget* parent = nullptr);

    SettingsSection* section() const { return section_; }
    bool showsFields() const;
    bool showsSpinner() const;
    ErrorView* errorView() const { return errorView_; }
    // The parts below exist once the fields show.
    CompanyLogo* logo() const { return logo_; }
    AuthField* nameField() const { return name_; }
    QPushButton* changeLogoButton() const { return changeLogo_; }
    QPushButton* removeLogoButton() const { return removeLogo_; }
    QPushButton* saveNameButton() const { return saveName_; }
    ui::Switch* notificationsSwitch() const { return switch_; }
    AuthField* recipientField() const { return recipient_; }
    QPushButton* saveNotificationsButton() const { return saveNotifications_; }
    bool isBusy() const { return busy_; }
    // Whether the logo stands above the name (compact window).
    bool logoAbove() const { return logoAbove_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void onProfile(const state::AsyncValue<Company>& value);
    void buildFields(const Company& company);
    void refresh();
    void retext(const AppL10n& l10n);
    void setBusy(bool busy);
    void arrange();
    void showMessage(const QString& text);
    QCoro::Task<void> saveNameNow();
    QCoro::Task<void> saveNotificationsNow(std::optional<bool> switched);
    QCoro::Task<void> pickLogo();
    QCoro::Task<void> removeLogoNow();

    state::Watcher watcher_;
    SettingsSection* section_;
    QStackedLayout* pages_;
    QWidget* spinner_;
    ErrorView* errorView_ = nullptr;
    QWidget* fields_ = nullptr;
    std::optional<Company> profile_;
    bool stale_ = false;  // the fields hold a profile that is being replaced
    bool busy_ = false;
    bool logoAbove_ = false;

    QBoxLayout* logoRow_ = nullptr;
    CompanyLogo* logo_ = nullptr;
    AuthField* name_ = nullptr;
    QPushButton* changeLogo_ = nullptr;
    QPushButton* removeLogo_ = nullptr;
    QPushButton* saveName_ = nullptr;
    ui::Text* switchTitle_ = nullptr;
    ui::Text* switchText_ = nullptr;
    ui::Switch* switch_ = nullptr;
    AuthField* recipient_ = nullptr;
    QPushButton* saveNotifications_ = nullptr;
};
