/*
 * Builds a labelled input from a column of label, line edit, supporting text and error text, and
 * keeps their states in step. The supporting and error texts take turns: validate runs the check
 * and decides which one shows. For password fields updateEye derives the echo mode and the icon
 * from shown_, so changes to shown_ or the label must be followed by a call to it.
 */
#include "features/auth/presentation/auth_field.h"

#include "ui/icons.h"
#include "ui/suggestion_field.h"
#include "ui/text.h"

#include <QAction>
#include <QStyle>
#include <QValidator>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

AuthField::AuthField(Options options, QWidget* parent) : QWidget(parent), options_(std::move(options)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    labelText_ = new ui::Text({}, ui::TextRole::labelLarge, this);
    labelText_->setColorRole(ui::ColorRole::onSurfaceVariant);
    column->addWidget(labelText_);
    edit_ = new QLineEdit(this);
    if (!options_.icon.isEmpty())
        edit_->addAction(ui::symbolIcon(options_.icon, ui::ColorRole::onSurfaceVariant), QLineEdit::LeadingPosition);
    if (options_.capitalizeWords) edit_->setValidator(new ui::WordCapitals(edit_));
    if (options_.password) {
        // Created for password fields only; otherwise eye_ stays null and updateEye returns before
        // using it.
        eye_ = edit_->addAction(QIcon(), QLineEdit::TrailingPosition);
        connect(eye_, &QAction::triggered, this, [this] { setPasswordShown(!shown_); });
    }
    connect(edit_, &QLineEdit::returnPressed, this, &AuthField::submitted);
    column->addWidget(edit_);
    supporting_ = new ui::Text({}, ui::TextRole::bodySmall, this);
    supporting_->setColorRole(ui::ColorRole::onSurfaceVariant);
    supporting_->setWordWrap(true);
    supporting_->hide();
    column->addWidget(supporting_);
    error_ = new ui::Text({}, ui::TextRole::bodySmall, this);
    error_->setColorRole(ui::ColorRole::error);
    error_->setWordWrap(true);
    error_->hide();
    column->addWidget(error_);
    // Hides a password and sets the first eye icon before any label arrives.
    updateEye();
}

void AuthField::setLabel(const QString& label) {
    label_ = label;
    labelText_->setText(label);
    edit_->setAccessibleName(label);
    updateEye();
}

void AuthField::setSupportingText(const QString& text) {
    supporting_->setText(text);
    // A visible error keeps its place; the text is stored all the same, and the next validate that
    // passes shows it.
    supporting_->setVisible(!text.isEmpty() && !error_->isVisible());
}

bool AuthField::validate() {
    // Without a check the field passes. The check receives a set optional even for an empty field,
    // which arrives as an empty string.
    const std::optional<QString> message = check_ ? check_(edit_->text()) : std::nullopt;
    error_->setText(message.value_or(QString()));
    error_->setVisible(message.has_value());
    supporting_->setVisible(!message && !supporting_->sourceText().isEmpty());
    edit_->setProperty("error", message.has_value());
    // Changing a dynamic property does not restyle a widget; unpolish and polish make the style
    // evaluate its rules for "error" again.
    edit_->style()->unpolish(edit_);
    edit_->style()->polish(edit_);
    return !message;
}

// isVisible also depends on the parents, so a field on a hidden page reports an empty text.
QString AuthField::errorText() const { return error_->isVisible() ? error_->sourceText() : QString(); }

void AuthField::setPasswordShown(bool shown) {
    shown_ = shown;
    updateEye();
}

void AuthField::updateEye() {
    if (!options_.password) return;
    edit_->setEchoMode(shown_ ? QLineEdit::Normal : QLineEdit::Password);
    // The icon shows what a click will do, not the present state.
    eye_->setIcon(ui::symbolIcon(shown_ ? u"visibility_off"_s : u"visibility"_s, ui::ColorRole::onSurfaceVariant));
    // Without a tooltip of its own an action shows its text as one.
    if (options_.eyeTooltip) {
        eye_->setText(label_);
        eye_->setToolTip(label_);
    }
}
