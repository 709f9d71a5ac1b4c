/*
 * Asks for a day or a time of day in a modal dialog and returns the answer from a coroutine.
 * pickDate() and pickTime() follow the same path: build the dialog, wait in openAndWait(), read
 * the value if the result is 1, then delete the dialog. The dialogs keep no copy of the value,
 * which lives in the calendar or in the two spin boxes.
 */
#include "ui/date_time_pickers.h"

#include "ui/icons.h"
#include "ui/text.h"
#include "ui/theme.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QPointer>
#include <QSpinBox>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ui {

DatePickerDialog::DatePickerDialog(QWidget* parent, QDate initial, QDate first, QDate last, PickerTexts texts,
                                   const QLocale& locale)
    : AppDialog(parent, texts.title) {
    setObjectName(QStringLiteral("datePickerDialog"));
    calendar_ = new QCalendarWidget(this);
    calendar_->setObjectName(QStringLiteral("datePickerCalendar"));
    calendar_->setLocale(locale);
    calendar_->setFirstDayOfWeek(Qt::Monday);
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar_->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    // Invalid or reversed bounds are passed over, and the calendar keeps its own default range.
    if (first.isValid() && last.isValid() && first <= last) calendar_->setDateRange(first, last);
    calendar_->setMinimumSize(300, 240);
    body()->addWidget(calendar_);
    // The results 0 and 1 are what pickDate() tests; a double click on a day also ends with 1.
    cancel_ = addAction(ButtonVariant::text, texts.cancel, 0);
    confirm_ = addAction(ButtonVariant::filled, texts.confirm, 1);
    cancel_->setAccessibleName(texts.cancel);
    confirm_->setAccessibleName(texts.confirm);
    // Out-of-range days are clamped by the calendar itself.
    calendar_->setSelectedDate(initial.isValid() ? initial : QDate::currentDate());
    // A double click on a day confirms it, as a tap on a day and then OK would.
    connect(calendar_, &QCalendarWidget::activated, this, [this] { done(1); });
    // The weekend colour is stored in the calendar as a fixed value, so it has to be set again for
    // each new theme.
    onThemeChanged(this, [this] { restyle(); });
    restyle();
}

QDate DatePickerDialog::date() const { return calendar_->selectedDate(); }

// The check comes first because setSelectedDate() moves an outside day to the nearest bound: with
// bounds 5 to 20, day 25 would select 20 instead of being ignored.
void DatePickerDialog::pick(QDate date) {
    if (!date.isValid() || date < calendar_->minimumDate() || date > calendar_->maximumDate()) return;
    calendar_->setSelectedDate(date);
}

void DatePickerDialog::restyle() {
    const ThemeData& t = Theme::of();
    // These are the names QCalendarWidget gives its own arrow buttons. If one isn't found, its
    // icon is left alone.
    for (const auto& [name, icon] : {std::pair{"qt_calendar_prevmonth", "chevron_left"}, {"qt_calendar_nextmonth", "chevron_right"}})
        if (auto* button = calendar_->findChild<QToolButton*>(QLatin1String(name)))
            button->setIcon(symbolIcon(QLatin1String(icon), ColorRole::onPrimary));
    // Qt shows weekend days in red unless they are given a format of their own.
    QTextCharFormat weekend;
    weekend.setForeground(t.colorScheme.onSurface);
    calendar_->setWeekdayTextFormat(Qt::Saturday, weekend);
    calendar_->setWeekdayTextFormat(Qt::Sunday, weekend);
}

namespace {

// Two digits always: 07:05, not 7:5.
class TwoDigitSpinBox : public QSpinBox {
public:
    using QSpinBox::QSpinBox;

protected:
    // Pads with zeros to a width of 2 in base 10, so 7 shows as 07 and 23 stays 23. This changes
    // the display only; value() is still the plain number.
    QString textFromValue(int value) const override { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }
};

// Builds one field counting from 0 to max; the dialog given as parent owns it.
QSpinBox* clockField(QWidget* parent, int max, const QString& name) {
    auto* field = new TwoDigitSpinBox(parent);
    field->setObjectName(name);
    field->setAccessibleName(name);
    field->setRange(0, max);
    // Stepping up from 59 gives 0 in this field alone; the hour isn't carried along.
    field->setWrapping(true);
    field->setAlignment(Qt::AlignCenter);
    // Typed, stepped with the arrow keys or the wheel; no arrow buttons.
    field->setButtonSymbols(QAbstractSpinBox::NoButtons);
    field->setFixedSize(96, 72);
    // The app's style sheet sets the fields' font, so the size goes through a sheet too.
    field->setStyleSheet(QStringLiteral("QSpinBox { font-family: 'JetBrains Mono'; font-size: 36px; }"));
    return field;
}

}  // namespace

TimePickerDialog::TimePickerDialog(QWidget* parent, QTime initial, PickerTexts texts)
    : AppDialog(parent, texts.title) {
    setObjectName(QStringLiteral("timePickerDialog"));
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    hour_ = clockField(this, 23, QStringLiteral("hour"));
    minute_ = clockField(this, 59, QStringLiteral("minute"));
    auto* colon = new Text(QStringLiteral(":"), TextRole::displaySmall, this);
    // A stretch on either side keeps the fields and the colon in the middle of the dialog.
    row->addStretch();
    row->addWidget(hour_);
    row->addWidget(colon);
    row->addWidget(minute_);
    row->addStretch();
    body()->addLayout(row);
    cancel_ = addAction(ButtonVariant::text, texts.cancel, 0);
    confirm_ = addAction(ButtonVariant::filled, texts.confirm, 1);
    cancel_->setAccessibleName(texts.cancel);
    confirm_->setAccessibleName(texts.confirm);
    // Without a valid initial time the clock starts at 00:00.
    setTime(initial.isValid() ? initial : QTime(0, 0));
    hour_->setFocus();
    // With the hour focused and selected, the first digits typed replace it.
    hour_->selectAll();
}

// The field ranges, 0 to 23 and 0 to 59, make this a valid time whatever was entered.
QTime TimePickerDialog::time() const { return QTime(hour_->value(), minute_->value()); }

// An invalid time leaves both fields as they are. Seconds are dropped: 07:05:40 reads back as
// 07:05:00.
void TimePickerDialog::setTime(QTime time) {
    if (!time.isValid()) return;
    hour_->setValue(time.hour());
    minute_->setValue(time.minute());
}

QCoro::Task<std::optional<QDate>> pickDate(QWidget* parent, QDate initial, QDate first, QDate last,
                                          PickerTexts texts, QLocale locale) {
    // The QPointer turns null if the dialog is destroyed during the wait, for example together
    // with its parent.
    QPointer<DatePickerDialog> dialog = new DatePickerDialog(parent, initial, first, last, std::move(texts), locale);
    auto wait = openAndWait(dialog.data());
    const int result = co_await std::move(wait);
    std::optional<QDate> picked;
    // A destroyed dialog can't be asked for its date, so the answer stays empty.
    if (dialog) {
        if (result == 1) picked = dialog->date();
        dialog->deleteLater();
    }
    co_return picked;
}

// Takes its arguments by value, like pickDate(), so that they outlast the caller's while the
// coroutine is suspended.
QCoro::Task<std::optional<QTime>> pickTime(QWidget* parent, QTime initial, PickerTexts texts) {
    QPointer<TimePickerDialog> dialog = new TimePickerDialog(parent, initial, std::move(texts));
    auto wait = openAndWait(dialog.data());
    const int result = co_await std::move(wait);
    std::optional<QTime> picked;
    if (dialog) {
        // Read before deleteLater(), while the fields still exist.
        if (result == 1) picked = dialog->time();
        dialog->deleteLater();
    }
    co_return picked;
}

}  // namespace ui
