#pragma once

#include "ui/dialog.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QLocale>

#include <functional>
#include <optional>

class QCalendarWidget;
class QPushButton;

namespace ui {

class Text;

// A chosen range of days, both ends included.
struct DateRange {
    QDate start;
    QDate end;
    friend bool operator==(const DateRange&, const DateRange&) = default;
};

struct DateRangeTexts {
    QString title;    // also the help text above the calendar
    QString cancel;   // the text button: keeps the old range
    QString confirm;  // the filled button: takes the chosen range
    // How the chosen dates are written above the calendar.
    std::function<QString(QDate)> formatDate;
};

// Picks a range of days in one month calendar: the first click sets the
// start, the next click on or after it the end (a click before the start
// begins again). The days between are tinted. Confirming with only a start
// chosen takes that single day.
class DateRangeDialog : public AppDialog {
    Q_OBJECT
public:
    DateRangeDialog(QWidget* parent, QDate first, QDate last, std::optional<DateRange> initial, DateRangeTexts texts,
                    const QLocale& locale);

    QCalendarWidget* calendar() const { return calendar_; }
    QPushButton* confirmButton() const { return confirm_; }
    QPushButton* cancelButton() const { return cancel_; }
    // The range as chosen so far (none before the first click).
    std::optional<DateRange> range() const;
    // Picks a day as a click on it would.
    void pick(QDate date);
    QString rangeText() const;

private:
    void showRange();

    DateRangeTexts texts_;
    QCalendarWidget* calendar_;
    Text* rangeText_;
    QPushButton* cancel_;
    QPushButton* confirm_;
    QDate start_, end_;
};

// Opens the dialog and answers the confirmed range, or none when cancelled.
QCoro::Task<std::optional<DateRange>> pickDateRange(QWidget* parent, QDate first, QDate last,
                                                   std::optional<DateRange> initial, DateRangeTexts texts,
                                                   QLocale locale);

}  // namespace ui
