/*
 * Reads the typed text afresh each time it is needed, so validity follows the text and not a
 * stored result. User edits and setText both run check, which updates the message and the error
 * mark; a user edit that reads well is then also emitted.
 */
#include "core/widgets/number_input.h"

#include "ui/text.h"

#include <QLineEdit>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

NumberInput::NumberInput(QWidget* parent, std::optional<double> whenEmpty)
    : QWidget(parent), whenEmpty_(whenEmpty), l10n_(AppL10nDe()) {
    setObjectName(u"numberInput"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    edit_ = new QLineEdit(this);
    edit_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    message_ = new ui::Text(QString(), ui::TextRole::bodySmall, this);
    message_->setObjectName(u"numberMessage"_s);
    message_->setColorRole(ui::ColorRole::error);
    message_->setWordWrap(true);
    message_->hide();
    column->addWidget(edit_);
    column->addWidget(message_);
    setFocusProxy(edit_);
    // textEdited fires for user input but not for QLineEdit::setText, which keeps setText silent.
    // The check comes first, so listeners of valueEdited find the message already up to date.
    connect(edit_, &QLineEdit::textEdited, this, [this] {
        check();
        const TypedNumber typed = reading();
        if (typed.ok()) Q_EMIT valueEdited(typed.value);
    });
}

QString NumberInput::text() const { return edit_->text(); }

void NumberInput::setText(const QString& text) {
    edit_->setText(text);
    check();
}

TypedNumber NumberInput::reading() const { return readTypedNumber(edit_->text(), whenEmpty_); }

QString NumberInput::message() const { return message_->isHidden() ? QString() : message_->sourceText(); }

void NumberInput::setL10n(const AppL10n& l10n) {
    l10n_ = l10n;
    check();
}

void NumberInput::check() {
    const TypedNumber typed = reading();
    const bool error = !typed.ok();
    message_->setText(typedNumberMessage(l10n_, typed.problem));
    message_->setVisible(error);
    // A style sheet does not re-evaluate property selectors when the property changes, so the
    // field is repolished, and just when the state flips, not on each keystroke.
    if (edit_->property("error").toBool() != error) {
        edit_->setProperty("error", error);
        edit_->style()->unpolish(edit_);
        edit_->style()->polish(edit_);
    }
}

NumberInput* NumberInput::firstInvalidIn(QWidget* root) {
    if (!root) return nullptr;
    // The search covers all depths and hidden fields but not `root` itself; "first" follows the
    // object tree, not the position on screen.
    for (NumberInput* input : root->findChildren<NumberInput*>()) {
        if (input->isValid()) continue;
        input->edit()->setFocus(Qt::OtherFocusReason);
        return input;
    }
    return nullptr;
}

QString NumberInput::fixMarkedFields(const AppL10n& l10n) {
    return l10n.pick(u"Bitte die markierten Felder korrigieren"_s, u"Please correct the marked fields"_s,
                     u"Ju lutem korrigjoni fushat e shënuara"_s);
}
