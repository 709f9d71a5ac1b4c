/*
 * Shows a form in a modal sheet for adding an employee or, when one is given, for editing or
 * deleting them. Saving checks the fields, hands the work to the employees controller and closes
 * the sheet on success; on failure the form stays open with a message. Whether the form is busy
 * comes from the controller's watched status, not from submit or remove. Both await the
 * controller, so they must check that the form still exists before touching it again.
 */
#include "features/employees/presentation/employee_form_sheet.h"

#include "async/task.h"
#include "core/l10n/providers.h"
#include "core/utils/validators.h"
#include "features/auth/presentation/auth_field.h"
#include "features/employees/presentation/employee_error_message.h"
#include "features/employees/presentation/employees_controller.h"
#include "ui/buttons.h"
#include "ui/controls.h"
#include "ui/icons.h"
#include "ui/sheet.h"
#include "ui/snack_bar.h"
#include "ui/text.h"

#include <QCoro/QCoroSignal>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A scroll area as tall as its content wants (the sheet caps it at the
// window's height), following the content when it grows or shrinks.
class FormScroll final : public QScrollArea {
public:
    explicit FormScroll(QWidget* parent) : QScrollArea(parent) {
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    void setContent(QWidget* content) {
        setWidget(content);
        // The filter lets this widget see the content's layout requests, which sizeHint depends
        // on.
        content->installEventFilter(this);
    }
    // QScrollArea limits its own size hint, so the height is taken from the content plus 2 pixels:
    // a content of 300 asks for 302. The width stays that of the base class.
    QSize sizeHint() const override {
        return widget() ? QSize(QScrollArea::sizeHint().width(), widget()->sizeHint().height() + 2) : QScrollArea::sizeHint();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The content's layout changes, for instance, when the password field appears.
        // updateGeometry then makes the surrounding layout ask for sizeHint again; the event
        // itself is passed on.
        if (watched == widget() && event->type() == QEvent::LayoutRequest) updateGeometry();
        return QScrollArea::eventFilter(watched, event);
    }
};

}  // namespace

EmployeeForm::EmployeeForm(state::ProviderContainer& container, ui::ModalSheet* sheet,
                           std::optional<Employee> employee, QWidget* parent)
    : QWidget(parent), watcher_(container), sheet_(sheet), employee_(std::move(employee)) {
    setObjectName(u"employeeForm"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    title_ = new ui::Text({}, ui::TextRole::titleLarge, this);
    title_->setWordWrap(true);
    column->addWidget(title_);

    name_ = new AuthField({.icon = u"person"_s, .capitalizeWords = true}, this);
    name_->setText(employee_ ? employee_->name : QString());
    column->addWidget(name_);
    connect(name_, &AuthField::submitted, this, [this] { email_->edit()->setFocus(Qt::TabFocusReason); });

    email_ = new AuthField({.icon = u"mail"_s}, this);
    email_->setText(employee_ ? employee_->email : QString());
    email_->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    column->addWidget(email_);
    connect(email_, &AuthField::submitted, this, [this] {
        // Enter moves on to the password if it is shown, else to its switch, else, when editing,
        // to the save button.
        if (password_ && password_->isVisible()) password_->edit()->setFocus(Qt::TabFocusReason);
        else if (passwordSwitch_) passwordSwitch_->setFocus(Qt::TabFocusReason);
        else save_->setFocus(Qt::TabFocusReason);
    });

    // The password widgets exist only when adding, and the delete button only when editing. Code
    // shared by both modes must test these pointers before using them.
    if (!employee_) {
        passwordRow_ = new QWidget(this);
        auto* row = new QHBoxLayout(passwordRow_);
        row->setContentsMargins(0, 0, 0, 0);
        passwordLabel_ = new ui::Text({}, ui::TextRole::bodyLarge, passwordRow_);
        row->addWidget(passwordLabel_, 1);
        passwordSwitch_ = new ui::Switch(passwordRow_);
        passwordSwitch_->setObjectName(u"temporaryPasswordSwitch"_s);
        row->addWidget(passwordSwitch_);
        column->addWidget(passwordRow_);

        password_ = new AuthField({.icon = u"lock"_s, .password = true}, this);
        // Starts hidden to match the switch, which is off at first; from then on the toggle
        // handler keeps the two in step.
        password_->hide();
        column->addWidget(password_);
        connect(passwordSwitch_, &QAbstractButton::toggled, this, [this](bool on) { password_->setVisible(on); });
        connect(password_, &AuthField::submitted, this, [this] {
            // Enter in this field does not pass through the save button, so disabling the button
            // would not stop a second submit; busy_ does.
            if (!busy_) async::spawn(submit(), u"saving the employee failed"_s, u"employees"_s);
        });
    }

    column->addSpacing(4);
    save_ = ui::makeButton(ui::ButtonVariant::filled, {}, u"check"_s, 18, this);
    save_->setObjectName(u"saveEmployee"_s);
    connect(save_, &QPushButton::clicked, this, [this] {
        if (!busy_) async::spawn(submit(), u"saving the employee failed"_s, u"employees"_s);
    });
    column->addWidget(save_);
    if (employee_) {
        delete_ = ui::makeButton(ui::ButtonVariant::text, {}, {}, 18, this);
        delete_->setObjectName(u"deleteEmployee"_s);
        delete_->setProperty("tone", u"danger"_s);
        delete_->setIcon(ui::symbolIcon(u"delete"_s, ui::ColorRole::error));
        delete_->setIconSize(QSize(18, 18));
        connect(delete_, &QPushButton::clicked, this, [this] {
            if (!busy_) async::spawn(remove(), u"deleting the employee failed"_s, u"employees"_s);
        });
        column->addWidget(delete_);
    }

    // Both watches come after the widgets are built, since their callbacks write to the labels and
    // buttons.
    watcher_.watch(appL10nProvider, [this](const AppL10n& l10n) { retext(l10n); });
    watcher_.watch(employeesControllerProvider,
                   [this](const EmployeesController::Status& s) { setBusy(s.isLoading()); });
}

// Sets every text again for the given language, together with the field checks, whose messages
// depend on it too.
void EmployeeForm::retext(const AppL10n& l) {
    title_->setText(employee_ ? l.pick(u"Mitarbeiter bearbeiten"_s, u"Edit employee"_s, u"Ndrysho punonjësin"_s)
                              : l.pick(u"Mitarbeiter hinzufügen"_s, u"Add employee"_s, u"Shto punonjës"_s));
    name_->setLabel(l.pick(u"Vollständiger Name"_s, u"Full name"_s, u"Emri i plotë"_s));
    email_->setLabel(l.pick(u"E-Mail"_s, u"Email"_s, u"Email"_s));
    if (passwordSwitch_) {
        const QString label = l.pick(u"Temporäres Passwort"_s, u"Temporary password"_s, u"Fjalëkalim i përkohshëm"_s);
        passwordLabel_->setText(label);
        passwordSwitch_->setAccessibleName(label);
        password_->setLabel(label);
    }
    save_->setText(l.pick(u"Speichern"_s, u"Save"_s, u"Ruaj"_s));
    save_->setAccessibleName(save_->text());
    if (delete_) {
        delete_->setText(l.pick(u"Löschen"_s, u"Delete"_s, u"Fshi"_s));
        delete_->setAccessibleName(delete_->text());
    }
    // The checks speak the current language.
    const Validators v(l);
    name_->setCheck(v.requiredCheck());
    // The e-mail is optional until a temporary password is wanted. Blank text passes with the
    // switch off and fails as required with it on; other text must be a valid address. The switch
    // is read at each check, while v is a copy, as the local one ends with this method.
    email_->setCheck([this, v](const std::optional<QString>& value) -> std::optional<QString> {
        const QString text = value.value_or(QString());
        if (!text.trimmed().isEmpty()) return v.email(text);
        if (passwordSwitch_ && passwordSwitch_->isChecked()) return v.required(text);
        return std::nullopt;
    });
    if (password_) password_->setCheck(v.passwordCheck());
}

void EmployeeForm::setBusy(bool busy) {
    busy_ = busy;
    save_->setEnabled(!busy);
    if (delete_) delete_->setEnabled(!busy);
}

bool EmployeeForm::validate() {
    bool ok = name_->validate();
    // Each field's validate stands left of &&, so it runs even after an earlier failure and all
    // faulty fields are checked in one go.
    ok = email_->validate() && ok;
    // A password typed before the switch was turned off is neither checked here nor sent by
    // submit.
    if (passwordSwitch_ && passwordSwitch_->isChecked()) ok = password_->validate() && ok;
    return ok;
}

void EmployeeForm::showMessage(const QString& text) {
    // An older message is removed first, so repeated failures do not queue up.
    ui::hideSnackBars(this);
    ui::showSnackBar(this, text);
}

QCoro::Task<void> EmployeeForm::submit() {
    if (!validate()) co_return;
    // The sheet can close and destroy the form while the controller works. The guarded pointer
    // then turns null, whereas this would dangle.
    QPointer<EmployeeForm> self = this;
    auto& container = watcher_.container();
    auto& controller = container.read(employeesControllerProvider.notifier());
    bool ok = false;
    if (employee_) {
        // copyWith keeps the id and isActive, so the save changes just the name and e-mail.
        const Employee edited = employee_->copyWith({.name = name_->text().trimmed(), .email = email_->text().trimmed()});
        auto saving = controller.save(edited);
        ok = co_await std::move(saving);
    } else {
        // The switch decides, not the field: with it off no password is passed on, even if the
        // hidden field holds text.
        const bool withPassword = passwordSwitch_->isChecked();
        auto adding = controller.addWorker(email_->text(), name_->text(),
                                           withPassword ? std::optional<QString>(password_->text()) : std::nullopt);
        ok = co_await std::move(adding);
    }
    // Must come before any use of a member, sheet_ included.
    if (!self) co_return;
    if (ok) {
        sheet_->accept();
        co_return;
    }
    const auto state = container.read(employeesControllerProvider);
    // A false result without a stored error shows no message; the form just stays open.
    if (state.hasError()) showMessage(employeeErrorMessage(container.read(appL10nProvider), state.error()));
}

QCoro::Task<void> EmployeeForm::remove() {
    if (!employee_) co_return;
    QPointer<EmployeeForm> self = this;
    auto& container = watcher_.container();
    // The id is read before the wait, and the same check for a destroyed form follows it. Unlike
    // submit, a failure here shows the general message without looking at the controller's error.
    auto removing = container.read(employeesControllerProvider.notifier()).remove(employee_->id);
    const bool ok = co_await std::move(removing);
    if (!self) co_return;
    if (ok) sheet_->accept();
    else showMessage(genericErrorMessage(container.read(appL10nProvider)));
}

// Opens the sheet and finishes once it has closed, so a caller can await the whole visit to the
// form.
QCoro::Task<void> showEmployeeFormSheet(state::ProviderContainer& container, QWidget* anchor,
                                        std::optional<Employee> employee) {
    auto* sheet = new ui::ModalSheet(anchor, true);
    sheet->setObjectName(u"employeeFormSheet"_s);
    auto* scroll = new FormScroll(sheet->panel());
    auto* form = new EmployeeForm(container, sheet, std::move(employee));
    // The form is created without a parent; the scroll area takes ownership of it here.
    scroll->setContent(form);
    sheet->contentLayout()->addWidget(scroll);
    QPointer<ui::ModalSheet> alive = sheet;
    sheet->open();
    form->nameField()->edit()->setFocus(Qt::OtherFocusReason);
    // Waiting on a sheet already destroyed would use a dangling pointer, so the guarded copy is
    // asked first.
    if (alive) co_await qCoro(sheet, &ui::ModalSheet::finished);
}
