#pragma once

#include "state/container.h"

#include <QWidget>

class AccountsPanel;
class AppL10n;
class ColumnsPanel;
class CompanyPanel;
class PageHeader;
class QPushButton;
class QVBoxLayout;
class SettingsSection;
namespace ui {
class Text;
}  // namespace ui

namespace admin_screen_detail {
class EmployeesSection;
}  // namespace admin_screen_detail

// The administration page ("/admin"): for an administrator the company,
// accounts and custom-columns panels and a short employees section; for
// anybody else only the notice "Nur für Administratoren". The panels are made
// only for an administrator, so nobody else loads their data.
class AdminScreen : public QWidget {
    Q_OBJECT
public:
    explicit AdminScreen(state::ProviderContainer& container, QWidget* parent = nullptr);

    PageHeader* header() const { return header_; }
    ui::Text* title() const { return title_; }
    ui::Text* subtitle() const { return subtitle_; }
    ui::Text* notice() const { return notice_; }
    // None unless the signed-in account is an administrator.
    CompanyPanel* companyPanel() const { return company_; }
    AccountsPanel* accountsPanel() const { return accounts_; }
    ColumnsPanel* columnsPanel() const { return columns_; }
    SettingsSection* employeesSection() const;
    // The employees section's line ("4 Mitarbeiter") and its button.
    QString employeesLine() const;
    QPushButton* manageEmployeesButton() const;

private:
    void setAdmin(bool admin);
    void retext(const AppL10n& l10n);

    state::Watcher watcher_;
    QVBoxLayout* list_;
    PageHeader* header_;
    ui::Text* title_;
    ui::Text* subtitle_;
    ui::Text* notice_;
    CompanyPanel* company_ = nullptr;
    AccountsPanel* accounts_ = nullptr;
    ColumnsPanel* columns_ = nullptr;
    admin_screen_detail::EmployeesSection* employees_ = nullptr;
    bool admin_ = false;
};
