#pragma once

#include "features/company/domain/company.h"
#include "state/container.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QWidget>

#include <optional>

class AppCard;
class AuthField;
class CompanyLogo;
class ErrorView;
class PageHeader;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;
class AppL10n;
namespace ui {
class Switch;
class Text;
}  // namespace ui

namespace company_profile_detail {
class FieldRow;
class SwitchRow;
class LabelledFooter;
}  // namespace company_profile_detail

// The page where the firm's profile is edited: name and logo, contact,
// address, tax numbers, bank details and the invoice defaults. It shows a
// spinner (or the loading failure) until the profile has arrived, then the
// form, filled once from that profile: later profile updates refresh the
// logo and the copy hint but never what the user types. When the profile
// starts again (a firm switch, another account) the spinner shows until the
// new profile has come and the form is filled again from it. Saving writes the
// whole profile and marks the set-up as done; the logo is stored at once.
class CompanyProfileScreen : public QWidget {
    Q_OBJECT
public:
    enum class Field { name, email, phone, street, postal, city, country, vat, tax, iban, bic, bank, prefix, footer, copyEmail };
    // Card width from which paired fields share a row.
    static constexpr int sideBySideFrom = 520;

    explicit CompanyProfileScreen(state::ProviderContainer& container, QWidget* parent = nullptr);

    // The parts of the page (for tests). Form parts are null until the
    // profile has arrived; the copy address field until the copy switch was
    // first on.
    bool showsForm() const;
    bool showsSpinner() const;
    ErrorView* errorView() const { return errorView_; }
    PageHeader* header() const { return header_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* uploadLogoButton() const { return upload_; }
    QPushButton* removeLogoButton() const { return remove_; }
    CompanyLogo* logo() const { return logo_; }
    QLineEdit* lineEdit(Field field) const;
    QPlainTextEdit* footerEdit() const;
    // How much of the footer prints, under its field.
    QString footerCountText() const;
    ui::Switch* smallBusinessSwitch() const;
    ui::Switch* copySwitch() const;
    QString copySubtitle() const;
    // The five cards in page order.
    QList<AppCard*> cards() const { return cards_; }
    // Whether e-mail and phone share a row.
    bool contactSideBySide() const;
    bool busy() const { return busy_; }

private:
    void onProfile(const Company& company);
    void buildForm(const Company& company);
    void fillForm(const Company& company);
    AuthField* addLine(Field field, const Company& company);
    AppCard* addCard(QWidget* column, QVBoxLayout* list, ui::Text** title, QVBoxLayout** content);
    void refreshFromProfile();
    void showCopyField(bool shown);
    void retext(const AppL10n& l10n);
    void setBusy(bool busy);
    void showMessage(const QString& text);
    QString fieldText(Field field) const;
    QCoro::Task<void> save();
    QCoro::Task<void> uploadLogo();
    QCoro::Task<void> removeLogo();

    state::Watcher watcher_;
    QStackedLayout* pages_;
    QWidget* spinnerPage_;
    ErrorView* errorView_ = nullptr;
    QWidget* form_ = nullptr;

    PageHeader* header_ = nullptr;
    ui::Text* title_ = nullptr;
    ui::Text* subtitle_ = nullptr;
    QPushButton* save_ = nullptr;
    QList<AppCard*> cards_;
    QList<ui::Text*> cardTitles_;
    CompanyLogo* logo_ = nullptr;
    QPushButton* upload_ = nullptr;
    QPushButton* remove_ = nullptr;
    QHash<Field, AuthField*> lines_;
    company_profile_detail::LabelledFooter* footer_ = nullptr;
    company_profile_detail::FieldRow* contactRow_ = nullptr;
    company_profile_detail::SwitchRow* smallBusinessRow_ = nullptr;
    company_profile_detail::SwitchRow* copyRow_ = nullptr;
    QVBoxLayout* invoiceContent_ = nullptr;
    AuthField* copyEmail_ = nullptr;

    std::optional<Company> profile_;  // as it arrived last
    bool initialised_ = false;
    bool stale_ = false;  // the form holds a profile that is being replaced
    bool smallBusiness_ = false;
    bool sendCopy_ = false;
    bool busy_ = false;
};
