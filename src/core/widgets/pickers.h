#pragma once

#include "core/l10n/app_l10n.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QTime>

#include <optional>

class QWidget;

struct DatePickerOptions {
    QDate initial;
    QDate first;
    QDate last;
    QString helpText;  // the dialog's title; "Datum wählen" when empty
};

// The app's date picker in the current language: one day between `first`
// and `last`, none when cancelled.
QCoro::Task<std::optional<QDate>> showDatePicker(QWidget* parent, const AppL10n& l10n, DatePickerOptions options);

// The app's time picker, in 24-hour form whatever the system's habit; none
// when cancelled.
QCoro::Task<std::optional<QTime>> showTimePicker(QWidget* parent, const AppL10n& l10n, QTime initial);
