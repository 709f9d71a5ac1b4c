#pragma once

#include "state/container.h"

#include <QAbstractButton>
#include <QCoro/QCoroTask>
#include <QDate>
#include <QList>
#include <QWidget>

#include <optional>

class AppL10n;

class ErrorView;
class QGridLayout;
class QToolButton;
class QVBoxLayout;
namespace ui {
class Text;
}

// The hours of a day as a calendar cell shows them: whole hours without
// decimals, otherwise one decimal, always with a point (480 -> "8",
// 450 -> "7.5", 500 -> "8.3").
QString dayHoursFigure(int minutes);

// "1 Eintrag", "5 Einträge": a count of rows in the reader's language.
QString entriesCount(const AppL10n& l10n, qsizetype n);

namespace month_calendar_detail {

// One day of the month grid: its number, the hours worked (none when the
// day has no row), today's outline, the selection fill. A blank cell keeps
// its place in the grid and shows nothing.
class DayCell : public QAbstractButton {
    Q_OBJECT
public:
    explicit DayCell(QWidget* parent = nullptr);

    void setDay(int day, std::optional<int> minutes, bool today, bool selected);
    void setBlank();

    bool isBlank() const { return day_ == 0; }
    int day() const { return day_; }
    std::optional<int> minutes() const { return minutes_; }
    bool isToday() const { return today_; }
    bool isSelected() const { return selected_; }
    // The hours line as shown ("8h"), empty for a day without rows.
    QString hoursText() const;

    QSize sizeHint() const override { return {44, 48}; }
    QSize minimumSizeHint() const override { return {32, 48}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int day_ = 0;
    std::optional<int> minutes_;
    bool today_ = false;
    bool selected_ = false;
};

// One row of the selected day: the site's name, the people and the hours.
class DayLine : public QAbstractButton {
    Q_OBJECT
public:
    explicit DayLine(QWidget* parent = nullptr);
    void setValues(const QString& siteName, const QString& workers, const QString& total);

    QString siteName() const;
    QString workers() const;
    QString total() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    ui::Text* site_;
    ui::Text* workers_;
    ui::Text* total_;
};

}  // namespace month_calendar_detail

// One month as a grid of days with the hours worked on each (rows of every
// site, counted by their own date), paging through the months, and the rows
// of a picked day, each leading to the site log of its site.
class MonthCalendar : public QWidget {
    Q_OBJECT
public:
    MonthCalendar(state::ProviderContainer& container, QDate month, QWidget* parent = nullptr);

    QDate month() const { return month_; }
    std::optional<QDate> selectedDay() const { return selected_; }
    void selectDay(int day);

    // The parts (for tests).
    QToolButton* previousButton() const { return previous_; }
    QToolButton* nextButton() const { return next_; }
    QString title() const;
    QString figures() const;
    QStringList weekdayHeader() const;
    // The cells in grid order, blank ones included (six weeks).
    const QList<month_calendar_detail::DayCell*>& cells() const { return cells_; }
    month_calendar_detail::DayCell* cellOf(int day) const;
    QString dayHeading() const;
    QList<month_calendar_detail::DayLine*> dayLines() const;
    ErrorView* errorView() const { return errorView_; }

Q_SIGNALS:
    // A row of the picked day was chosen: open its site for the row's month.
    void siteChosen(const QString& siteId, int year, int month);

private:
    void step(int delta);
    void refresh();

    state::Watcher watcher_;
    QDate month_;
    std::optional<QDate> selected_;
    struct LineTarget {
        QString siteId;
        QDate date;
    };
    QList<LineTarget> lineTargets_;

    QToolButton* previous_;
    QToolButton* next_;
    ui::Text* title_;
    ui::Text* figures_;
    QList<ui::Text*> weekdays_;
    QWidget* grid_;
    QGridLayout* gridLayout_;
    QList<month_calendar_detail::DayCell*> cells_;
    QWidget* dayPart_;
    ui::Text* dayHeading_;
    QVBoxLayout* lines_;
    QList<month_calendar_detail::DayLine*> lineWidgets_;
    ErrorView* errorView_ = nullptr;
};

// Opens the month calendar of `month` in a bottom sheet over the window of
// `anchor` and completes when the sheet closes. Choosing a row closes the
// sheet and goes to the site log of the row's site and month.
QCoro::Task<void> showMonthCalendar(state::ProviderContainer& container, QWidget* anchor, QDate month);
