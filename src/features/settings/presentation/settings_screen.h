#pragma once

#include "features/auth/domain/app_user.h"
#include "features/company/domain/company.h"
#include "state/container.h"

#include <QCoro/QCoroTask>
#include <QLocale>
#include <QWidget>

#include <optional>

class AppL10n;
class PageHeader;
class QPushButton;
class QVBoxLayout;
class ReportScheduleSection;
enum class ThemeMode;
template <typename T>
class ChoiceRow;

namespace settings_detail {
class AccountCard;
class LinkRow;
class PreferencesSection;
}  // namespace settings_detail

// The settings page: the signed-in account, the firm's rows for its owner,
// the report schedule, administration, the getting-started guide, the
// employees, language and appearance, signing out and deleting one's own
// account. It keeps no state of its own; what it shows follows the account,
// its role, the firm and the preferences.
class SettingsScreen : public QWidget {
    Q_OBJECT
public:
    explicit SettingsScreen(state::ProviderContainer& container, QWidget* parent = nullptr);

    // The parts of the page (for tests); hidden ones are not shown.
    PageHeader* header() const { return header_; }
    QWidget* accountCard() const;
    QWidget* setupRow() const;
    QWidget* companyProfileRow() const;
    // Made when first shown.
    ReportScheduleSection* reportSchedule() const { return reportSchedule_; }
    QWidget* adminRow() const;
    QWidget* guideRow() const;
    QWidget* employeesRow() const;
    QWidget* preferences() const;
    ChoiceRow<QString>* languageChoice() const;
    ChoiceRow<ThemeMode>* themeChoice() const;
    QPushButton* signOutButton() const { return signOut_; }
    QPushButton* deleteAccountButton() const { return deleteAccount_; }

private:
    void render();
    void retext(const AppL10n& l10n);
    void go(const QString& routeName);
    QCoro::Task<void> signOut();
    QCoro::Task<void> deleteAccount();

    state::Watcher watcher_;
    QVBoxLayout* list_;
    PageHeader* header_;
    settings_detail::AccountCard* account_;
    settings_detail::LinkRow* setup_;
    settings_detail::LinkRow* companyProfile_;
    int reportScheduleIndex_;
    ReportScheduleSection* reportSchedule_ = nullptr;
    settings_detail::LinkRow* admin_;
    settings_detail::LinkRow* guide_;
    settings_detail::LinkRow* employees_;
    settings_detail::PreferencesSection* preferences_;
    QPushButton* signOut_;
    QPushButton* deleteAccount_;

    std::optional<AppUser> user_;
    bool isAdmin_ = false;
    bool guideDismissed_ = false;
    std::optional<Company> company_;
};
