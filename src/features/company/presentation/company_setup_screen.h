#pragma once

#include "features/company/domain/company.h"
#include "state/container.h"

#include <QAbstractButton>
#include <QCoro/QCoroTask>
#include <QWidget>

#include <optional>

class AppL10n;
class AuthField;
class ChoiceGrid;
class CompanyLogo;
class QPushButton;
class QStackedLayout;
class WizardScaffold;
namespace ui {
class Text;
}

// One accent colour of the set-up wizard: a circle in its colour, with a
// ring and a check mark while it is the chosen one.
class ColorSwatch : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int diameter = 38;

    ColorSwatch(QColor color, QWidget* parent = nullptr);
    QColor color() const { return color_; }
    // How the colour is stored: "#" and six lower-case hexadecimal digits.
    QString storedValue() const;
    QSize sizeHint() const override { return {diameter, diameter}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
};

// The four steps a firm's owner meets while the firm's set-up is not done:
// trade, team size, the firm's look (name, logo, accent colour) and a
// summary. It works on a copy of the first profile that arrives and writes
// it once, with the set-up marked done, when the owner finishes or leaves
// with "do this later"; only a new logo is stored at once.
class CompanySetupScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int stepCount = 4;

    explicit CompanySetupScreen(state::ProviderContainer& container, QWidget* parent = nullptr);

    // The accent colours offered, in order.
    static QList<QColor> accentColors();

    // The parts of the page (for tests); null until the profile has arrived.
    bool showsWizard() const;
    int step() const { return step_; }
    bool busy() const { return busy_; }
    const std::optional<Company>& workingCopy() const { return work_; }
    WizardScaffold* wizard() const { return wizard_; }
    QPushButton* laterButton() const { return later_; }
    ChoiceGrid* tradeGrid() const { return tradeGrid_; }
    ChoiceGrid* teamSizeGrid() const { return teamGrid_; }
    AuthField* nameField() const { return name_; }
    QPushButton* uploadLogoButton() const { return upload_; }
    CompanyLogo* lookLogo() const { return lookLogo_; }
    QList<ColorSwatch*> swatches() const { return swatches_; }
    CompanyLogo* summaryLogo() const { return summaryLogo_; }
    QString summaryName() const;
    QString summaryDetails() const;

private:
    void onProfile(const Company& company);
    void build();
    void rebuildGrids(const AppL10n& l10n);
    void render();
    void refreshLook();
    void goTo(int step);
    void setBusy(bool busy);
    QCoro::Task<void> finish(bool later);
    QCoro::Task<void> uploadLogo();

    state::Watcher watcher_;
    QStackedLayout* pages_;
    QWidget* spinnerPage_;
    WizardScaffold* wizard_ = nullptr;
    QPushButton* later_ = nullptr;
    ChoiceGrid* tradeGrid_ = nullptr;
    ChoiceGrid* teamGrid_ = nullptr;
    QWidget* look_ = nullptr;
    AuthField* name_ = nullptr;
    CompanyLogo* lookLogo_ = nullptr;
    QPushButton* upload_ = nullptr;
    ui::Text* colourLabel_ = nullptr;
    QList<ColorSwatch*> swatches_;
    QWidget* summary_ = nullptr;
    CompanyLogo* summaryLogo_ = nullptr;
    ui::Text* summaryName_ = nullptr;
    ui::Text* summaryDetails_ = nullptr;

    int step_ = 0;
    bool busy_ = false;
    std::optional<Company> work_;            // the answers so far
    std::optional<QByteArray> storedLogo_;   // the logo as stored now
};
