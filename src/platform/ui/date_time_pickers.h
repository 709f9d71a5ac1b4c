#pragma once

#include "ui/dialog.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QLocale>
#include <QTime>

#include <optional>

class QCalendarWidget;
class QPushButton;
class QSpinBox;

namespace ui {

struct PickerTexts {
    QString title;    // also the help text above the calendar or the clock fields
    QString cancel;   // the text button: keeps the old value
    QString confirm;  // the filled button: takes the chosen value
};

// One day from a month calendar, Monday first, bounded by `first` and `last`.
// The initial day is clamped into the bounds.
class DatePickerDialog : public AppDialog {
    Q_OBJECT
public:
    DatePickerDialog(QWidget* parent, QDate initial, QDate first, QDate last, PickerTexts texts,
                     const QLocale& locale);

    QCalendarWidget* calendar() const { return calendar_; }
    QPushButton* confirmButton() const { return confirm_; }
    QPushButton* cancelButton() const { return cancel_; }
    QDate date() const;
    // Selects a day as a click on it would (days outside the bounds are ignored).
    void pick(QDate date);

private:
    void restyle();

    QCalendarWidget* calendar_;
    QPushButton* cancel_;
    QPushButton* confirm_;
};

// A time of day in 24-hour form, whatever the system's habit: hour 0-23 and
// minute 0-59, each wrapping around when stepped past its end.
class TimePickerDialog : public AppDialog {
    Q_OBJECT
public:
    TimePickerDialog(QWidget* parent, QTime initial, PickerTexts texts);

    QSpinBox* hourField() const { return hour_; }
    QSpinBox* minuteField() const { return minute_; }
    QPushButton* confirmButton() const { return confirm_; }
    QPushButton* cancelButton() const { return cancel_; }
    QTime time() const;
    void setTime(QTime time);

private:
    QSpinBox* hour_;
    QSpinBox* minute_;
    QPushButton* cancel_;
    QPushButton* confirm_;
};

// Open the dialog and answer the confirmed value, or none when it was
// cancelled, escaped or its parent went away.
QCoro::Task<std::optional<QDate>> pickDate(QWidget* parent, QDate initial, QDate first, QDate last,
                                          PickerTexts texts, QLocale locale);
QCoro::Task<std::optional<QTime>> pickTime(QWidget* parent, QTime initial, PickerTexts texts);

}  // namespace ui
