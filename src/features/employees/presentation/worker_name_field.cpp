/*
 * Wraps a suggestion field for a person's name and reports typed text and picked names through one
 * callback. The suggestions and the hint follow their providers for as long as the widget lives.
 */
#include "features/employees/presentation/worker_name_field.h"

#include "core/l10n/providers.h"
#include "features/employees/data/providers.h"
#include "ui/icons.h"
#include "ui/suggestion_field.h"

#include <QAction>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

WorkerNameField::WorkerNameField(state::ProviderContainer& container, const QString& initialText,
                                 std::function<void(const QString&)> onChanged, QWidget* parent)
    : QWidget(parent), watcher_(container), onChanged_(std::move(onChanged)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    field_ = new ui::SuggestionField(this);
    // Set before the signals are connected, so the initial text is not reported as a change.
    field_->setText(initialText);
    field_->edit()->addAction(ui::symbolIcon(u"person"_s, ui::ColorRole::onSurfaceVariant), QLineEdit::LeadingPosition);
    field_->edit()->setValidator(new ui::WordCapitals(field_->edit()));
    layout->addWidget(field_);
    // Giving focus to this widget puts it into the inner field.
    setFocusProxy(field_);

    // Typing and picking from the list arrive as separate signals, so both are forwarded. The
    // callback may be empty; calling an empty std::function would throw.
    connect(field_, &ui::SuggestionField::textEdited, this, [this](const QString& text) {
        if (onChanged_) onChanged_(text);
    });
    connect(field_, &ui::SuggestionField::selected, this, [this](const QString& name) {
        if (onChanged_) onChanged_(name);
    });
    watcher_.watch(employeeNameSuggestionsProvider, [this](const QStringList& names) { field_->setSuggestions(names); });
    watcher_.watch(appL10nProvider, [this](const AppL10n& l10n) {
        const QString hint = l10n.pick(u"Name der Person"_s, u"Person's name"_s, u"Emri i personit"_s);
        field_->edit()->setPlaceholderText(hint);
        // The field has no label of its own here, so the hint also serves as its accessible name.
        field_->edit()->setAccessibleName(hint);
    });
}

QString WorkerNameField::text() const { return field_->text(); }
