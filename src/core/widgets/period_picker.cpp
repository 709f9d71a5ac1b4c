/*
 * Builds one chip per entry of allPeriods() and keeps chips_ in that same order, so an index links
 * a chip to its period throughout. A tap passes through onChanged_ to the owner, who calls
 * setValue() to move the highlight. The chips get their texts from the watcher on the app's
 * language.
 */
#include "core/widgets/period_picker.h"

#include "core/l10n/providers.h"
#include "ui/controls.h"
#include "ui/theme.h"

#include <QHBoxLayout>

PeriodPicker::PeriodPicker(state::ProviderContainer& container, Period value, std::function<void(Period)> onChanged,
                           QWidget* parent)
    : QScrollArea(parent), watcher_(container), value_(value), onChanged_(std::move(onChanged)) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QWidget();
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (Period period : allPeriods()) {
        auto* chip = new ui::Chip({}, row);
        chip->setCheckable(true);
        chip->setShowCheckmark(false);
        chip->setShape(ui::Chip::Shape::capsule);
        chip->setPadding(12, 8);
        chip->setTextRole(ui::TextRole::labelLarge);
        chip->setStyleFn([](const ui::ThemeData& t, bool selected) {
            const ui::ColorScheme& s = t.colorScheme;
            if (selected) return ui::ChipColors{ui::withOpacity(s.secondary, 0.16), s.secondary, s.onSurface};
            return ui::ChipColors{s.surfaceContainerHigh, s.outline, s.onSurfaceVariant};
        });
        // The picker owns the selection: a tap reports, setValue shows.
        connect(chip, &QAbstractButton::clicked, this, [this, period] {
            // The chips are checkable, so the click has already toggled this one. Restoring value_
            // first keeps the highlight where it was, and a tap on the selected chip does not
            // leave the row without one.
            setValue(value_);
            if (onChanged_) onChanged_(period);
        });
        layout->addWidget(chip);
        layout->addSpacing(8);
        chips_.append(chip);
    }
    layout->addStretch(1);
    setWidget(row);
    setValue(value);
    watcher_.watch(appL10nProvider, [this](const AppL10n& l10n) {
        // The month and year in the labels come from the date at the moment this runs.
        const QDate now = QDate::currentDate();
        const QList<Period> periods = allPeriods();
        for (int i = 0; i < chips_.size(); ++i) {
            chips_[i]->setText(label(periods[i], l10n, now));
            chips_[i]->setAccessibleName(chips_[i]->text());
            chips_[i]->updateGeometry();
        }
        // The vertical policy is Fixed, so the height is set by hand from the row, once its chips
        // have their texts.
        setFixedHeight(widget()->sizeHint().height() + 2);
    });
}

void PeriodPicker::setValue(Period value) {
    value_ = value;
    const QList<Period> periods = allPeriods();
    // Checks one chip and unchecks the others: for lastMonth that is index 1. It does not call
    // onChanged_.
    for (int i = 0; i < chips_.size(); ++i) chips_[i]->setChecked(periods[i] == value);
}

// A period not in the list has index -1, for which value() returns a null pointer.
ui::Chip* PeriodPicker::chip(Period period) const { return chips_.value(int(allPeriods().indexOf(period))); }
