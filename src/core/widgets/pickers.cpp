/*
 * Adds the app's wording to the ui pickers: both functions choose a title, let texts() add the
 * button labels and return the picker's own task.
 */
#include "core/widgets/pickers.h"

#include "ui/date_time_pickers.h"

using namespace Qt::StringLiterals;

namespace {

ui::PickerTexts texts(const AppL10n& l10n, QString title) {
    return {.title = std::move(title),
            .cancel = l10n.pick(u"Abbrechen"_s, u"Cancel"_s, u"Anulo"_s),
            .confirm = l10n.pick(u"OK"_s, u"OK"_s, u"OK"_s)};
}

}  // namespace

// Not a coroutine itself, so the title and labels are built before the caller receives the task,
// not when it is awaited.
QCoro::Task<std::optional<QDate>> showDatePicker(QWidget* parent, const AppL10n& l10n, DatePickerOptions options) {
    QString title = options.helpText.isEmpty()
                        ? l10n.pick(u"Datum wählen"_s, u"Select date"_s, u"Zgjidh datën"_s)
                        : options.helpText;
    return ui::pickDate(parent, options.initial, options.first, options.last, texts(l10n, std::move(title)),
                        l10n.locale());
}

QCoro::Task<std::optional<QTime>> showTimePicker(QWidget* parent, const AppL10n& l10n, QTime initial) {
    return ui::pickTime(parent, initial,
                        texts(l10n, l10n.pick(u"Uhrzeit wählen"_s, u"Select time"_s, u"Zgjidh orën"_s)));
}
