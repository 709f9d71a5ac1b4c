#pragma once

#include "core/widgets/period.h"
#include "features/employees/domain/employee.h"
#include "features/employees/domain/worked_days.h"
#include "state/container.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class AppCard;
class AppL10n;
class AppPill;
class EmptyState;
class PageHeader;
class PeriodPicker;
class QPushButton;
class QToolButton;
class QVBoxLayout;
template <typename T>
class AsyncValueWidget;
namespace ui {
class Text;
}

namespace employee_report_detail {

// The figures of the shown days: pills for days, sites, the average per day
// and the breaks, then one line per site with its hours.
class ReportSummary;

// One worked shift: date and weekday, site, times and break, note, and the
// worked time. Tapping it opens the site log of that site and month.
class DayRow : public QWidget {
    Q_OBJECT
public:
    explicit DayRow(QWidget* parent = nullptr);
    void setDay(const WorkedDay& day, const AppL10n& l10n, std::function<void(const WorkedDay&)> onTap);
    const WorkedDay& day() const { return day_; }
    // The texts shown, top left to bottom right.
    QStringList texts() const;
    AppCard* card() const { return card_; }

private:
    WorkedDay day_;
    AppCard* card_;
    ui::Text* date_;
    ui::Text* weekday_;
    ui::Text* site_;
    ui::Text* times_;
    ui::Text* note_;
    ui::Text* duration_;
};

}  // namespace employee_report_detail

// The hour report of one employee ("/employees/report/:employeeId"): every
// shift worked in the chosen period or date range, a summary, one row per
// shift (opening that day's site log) and printing.
class EmployeeReportScreen : public QWidget {
    Q_OBJECT
public:
    EmployeeReportScreen(state::ProviderContainer& container, QString employeeId, QWidget* parent = nullptr);

    // What the screen shows (for tests).
    PageHeader* header() const { return header_; }
    QString title() const;
    QStringList headerPills() const;
    QPushButton* printButton() const { return print_; }
    PeriodPicker* periodPicker() const { return periods_; }
    QPushButton* rangeButton() const { return range_; }
    QToolButton* clearRangeButton() const { return clearRange_; }
    EmptyState* emptyState() const { return empty_; }
    AsyncValueWidget<QList<WorkEntry>>* body() const { return body_; }
    // The summary's pills and its lines per site ("name|duration").
    QStringList summaryPills() const;
    QStringList siteLines() const;
    QList<employee_report_detail::DayRow*> dayRows() const;
    const QList<WorkedDay>& days() const { return days_; }
    std::optional<DateSpan> span() const { return span_; }
    QString periodLabel() const;

    // Opens the date-range dialog; a confirmed range becomes the filter.
    QCoro::Task<void> pickRange();
    QCoro::Task<void> print();

private:
    void recompute();
    void render();
    void retext(const AppL10n& l10n);
    void setPeriod(Period period);
    void setSpan(std::optional<DateSpan> span);

    state::Watcher watcher_;
    QString employeeId_;
    Period period_ = Period::thisMonth;
    std::optional<DateSpan> span_;
    std::optional<Employee> employee_;
    QList<Employee> employees_;
    QList<Site> sites_;
    QList<WorkEntry> entries_;
    QList<WorkedDay> days_;

    PageHeader* header_ = nullptr;
    ui::Text* title_ = nullptr;
    ui::Text* subtitleText_ = nullptr;
    AppPill* daysPill_ = nullptr;
    AppPill* totalPill_ = nullptr;
    QPushButton* print_ = nullptr;
    PeriodPicker* periods_ = nullptr;
    QPushButton* range_ = nullptr;
    QToolButton* clearRange_ = nullptr;
    AsyncValueWidget<QList<WorkEntry>>* body_ = nullptr;
    QWidget* listView_ = nullptr;
    QVBoxLayout* rowsLayout_ = nullptr;
    employee_report_detail::ReportSummary* summary_ = nullptr;
    QList<employee_report_detail::DayRow*> rows_;
    EmptyState* empty_ = nullptr;
    bool printing_ = false;
};
