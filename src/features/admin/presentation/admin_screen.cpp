/*
 * Builds the administration page as one scrolling column and changes its content with the rights
 * of the signed-in account. The constructor lays out header and notice, then follows the texts and
 * the administrator flag; setAdmin makes the four panels when the flag turns true and takes them
 * down when it turns false. The employees section counts the entries of the employees stream and
 * offers a button that leads to the employee list.
 */
#include "features/admin/presentation/admin_screen.h"

#include "core/l10n/providers.h"
#include "core/widgets/page_frame.h"
#include "core/widgets/page_header.h"
#include "features/admin/presentation/accounts_panel.h"
#include "features/admin/presentation/columns_panel.h"
#include "features/admin/presentation/company_panel.h"
#include "features/auth/data/providers.h"
#include "features/employees/data/providers.h"
#include "features/settings/presentation/settings_section.h"
#include "routing/app_router.h"
#include "ui/buttons.h"
#include "ui/text.h"
#include "ui/theme.h"

#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace admin_screen_detail {

// How many employees the firm has, and the way to the employee list. The
// count is 0 while the list loads or after it failed.
class EmployeesSection : public QWidget {
public:
    // The widgets are made before the two watches, because both callbacks end in retext, which
    // writes to section_, manage_ and line_.
    EmployeesSection(state::ProviderContainer& container, QWidget* parent) : QWidget(parent), watcher_(container) {
        auto* outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(0, 16, 0, 0);
        line_ = new ui::Text({}, ui::TextRole::bodyMedium, body);
        line_->setObjectName(u"employeeCount"_s);
        column->addWidget(line_);
        manage_ = ui::makeButton(ui::ButtonVariant::outlined, {}, u"arrow_forward"_s, 18);
        manage_->setObjectName(u"manageEmployees"_s);
        connect(manage_, &QPushButton::clicked, this,
                [this] { watcher_.read(goRouterProvider)->goNamed(u"employees"_s); });
        section_ = new SettingsSection({.icon = u"group"_s, .action = manage_, .child = body}, this);
        outer->addWidget(section_);

        watcher_.watch(employeesStreamProvider, [this](const state::AsyncValue<QList<Employee>>& value) {
            // The error is asked for first, so a failed fetch gives 0 even when the value still
            // holds an earlier list. Without an error, a value that has no list yet falls back to
            // an empty one, which also counts 0.
            count_ = value.hasError() ? 0 : int(value.valueOr({}).size());
            retext(watcher_.read(appL10nProvider));
        });
        watcher_.watch(appL10nProvider, [this](const AppL10n& l10n) { retext(l10n); });
    }

    SettingsSection* section() const { return section_; }
    QPushButton* manageButton() const { return manage_; }
    QString line() const { return line_->sourceText(); }

private:
    // Runs after a new count as well as after a language change, so the line combines the current
    // count_ with the current word. With count_ at 4 and German texts it reads "4 Mitarbeiter",
    // and the section title is the same word.
    void retext(const AppL10n& l) {
        const QString word = l.pick(u"Mitarbeiter"_s, u"Employees"_s, u"Punonjësit"_s);
        section_->setTitle(word);
        section_->setSubtitle(
            l.pick(u"Namen werden beim Ausfüllen vorgeschlagen. Neue Namen werden automatisch übernommen."_s,
                   u"Names are suggested while filling rows. New names are added automatically."_s,
                   u"Emrat sugjerohen gjatë plotësimit. Emrat e rinj shtohen automatikisht."_s));
        manage_->setText(l.pick(u"Mitarbeiter verwalten"_s, u"Manage employees"_s, u"Menaxho punonjësit"_s));
        manage_->setAccessibleName(manage_->text());
        line_->setText(QString::number(count_) + u" "_s + word);
    }

    state::Watcher watcher_;
    SettingsSection* section_;
    QPushButton* manage_;
    ui::Text* line_;
    // The last count received, kept so that a language change can rebuild the line without a new
    // value from the stream.
    int count_ = 0;
};

}  // namespace admin_screen_detail

using admin_screen_detail::EmployeesSection;

AdminScreen::AdminScreen(state::ProviderContainer& container, QWidget* parent) : QWidget(parent), watcher_(container) {
    setObjectName(u"adminScreen"_s);
    ui::markSurface(this);
    setAutoFillBackground(true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = makeVerticalScroll(this);
    outer->addWidget(scroll);

    auto* column = new QWidget;
    list_ = new QVBoxLayout(column);
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(16);
    title_ = new ui::Text({}, ui::TextRole::headlineSmall);
    title_->setWordWrap(true);
    subtitle_ = new ui::Text({}, ui::TextRole::bodyMedium);
    subtitle_->setColorRole(ui::ColorRole::onSurfaceVariant);
    subtitle_->setWordWrap(true);
    // Back goes to the settings page by its route name, whatever page was open before.
    header_ = new PageHeader({.title = title_,
                              .subtitle = subtitle_,
                              .onBack = [this] { watcher_.read(goRouterProvider)->goNamed(u"settings"_s); }},
                             column);
    list_->addWidget(header_);
    notice_ = new ui::Text({}, ui::TextRole::bodyLarge, column);
    notice_->setObjectName(u"adminsOnly"_s);
    notice_->setWordWrap(true);
    list_->addWidget(notice_);
    // The stretch stays the last item: the panels are inserted above it, and spare height collects
    // at the bottom of the page.
    list_->addStretch(1);

    auto* body = new PageBody(column);
    body->setAttribute(Qt::WA_TranslucentBackground);
    scroll->setWidget(body);

    watcher_.watch(appL10nProvider, [this](const AppL10n& l10n) { retext(l10n); });
    // Followed for as long as the page lives, so gaining or losing the administrator role changes
    // an open page too.
    watcher_.watch(isAdminProvider, [this](bool admin) { setAdmin(admin); });
}

// The section exists only while the page shows its administrator panels, so callers of these three
// accessors must expect null or an empty string.
SettingsSection* AdminScreen::employeesSection() const { return employees_ ? employees_->section() : nullptr; }
QString AdminScreen::employeesLine() const { return employees_ ? employees_->line() : QString(); }
QPushButton* AdminScreen::manageEmployeesButton() const { return employees_ ? employees_->manageButton() : nullptr; }

// The four panels are made and cleared together, so company_ alone tells whether they exist. A
// repeated call with the same flag therefore only sets the visibilities again and builds nothing
// twice.
void AdminScreen::setAdmin(bool admin) {
    admin_ = admin;
    subtitle_->setVisible(admin);
    notice_->setVisible(!admin);
    if (admin && !company_) {
        QWidget* column = list_->parentWidget();
        company_ = new CompanyPanel(watcher_.container(), column);
        accounts_ = new AccountsPanel(watcher_.container(), column);
        columns_ = new ColumnsPanel(watcher_.container(), column);
        employees_ = new EmployeesSection(watcher_.container(), column);
        // The header is item 0 and the notice item 1, so the panels go to 2, 3, 4 and 5 and push
        // the stretch from 2 to 6. The notice keeps its place in the layout while hidden, which
        // makes it a usable anchor here.
        int at = list_->indexOf(notice_) + 1;
        for (QWidget* panel : std::initializer_list<QWidget*>{company_, accounts_, columns_, employees_})
            list_->insertWidget(at++, panel);
    } else if (!admin && company_) {
        // Nothing of the firm stays on the page of somebody who is no longer
        // an administrator.
        for (QWidget* panel : std::initializer_list<QWidget*>{company_, accounts_, columns_, employees_}) {
            // deleteLater takes effect only once control is back in the event loop. Leaving the
            // layout and hiding come first, so the panel is gone from view in the meantime.
            list_->removeWidget(panel);
            panel->hide();
            panel->deleteLater();
        }
        // With the pointers cleared, the accessors answer none at once, and a later change back to
        // administrator builds fresh panels.
        company_ = nullptr;
        accounts_ = nullptr;
        columns_ = nullptr;
        employees_ = nullptr;
    }
}

// Subtitle and notice get their texts even while hidden, so setAdmin can show either one without
// setting its text first.
void AdminScreen::retext(const AppL10n& l) {
    title_->setText(l.pick(u"Verwaltung"_s, u"Administration"_s, u"Administrimi"_s));
    subtitle_->setText(l.pick(u"Firma, Spalten und Konten verwalten."_s,
                              u"Manage the company, the columns and the accounts."_s,
                              u"Menaxhoni kompaninë, kolonat dhe llogaritë."_s));
    header_->setBackTooltip(l.pick(u"Zurück"_s, u"Back"_s, u"Prapa"_s));
    notice_->setText(l.pick(u"Nur für Administratoren"_s, u"Admins only"_s, u"Vetëm administratorët"_s));
}
