#pragma once

#include "async/stream.h"
#include "features/calendar/domain/appointment.h"
#include "features/sites/domain/site.h"
#include "state/container.h"

#include <QAbstractButton>
#include <QCoro/QCoroTask>
#include <QDate>
#include <QMap>
#include <QWidget>

#include <optional>

class AppCard;
class AppL10n;
class CustomerPicker;
class PageHeader;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;
namespace ui {
class Text;
}

namespace calendar_screen_detail {

// One day of the month grid: the day number and, when there are
// appointments, their count in a badge. Empty cells (before the first and
// after the last day) keep the height.
class DayCell : public QAbstractButton {
    Q_OBJECT
public:
    explicit DayCell(QWidget* parent = nullptr);
    // No date: an empty cell.
    void set(std::optional<QDate> day, bool selected, bool today, int count);
    std::optional<QDate> day() const { return day_; }
    bool isSelectedDay() const { return selected_; }
    bool isToday() const { return today_; }
    int count() const { return count_; }
    QSize sizeHint() const override { return {48, 62}; }
    QSize minimumSizeHint() const override { return {24, 62}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QDate> day_;
    bool selected_ = false;
    bool today_ = false;
    int count_ = 0;
};

// The month as a grid of days, Monday first: a heading row of weekday
// initials and as many rows of cells as the month needs.
class MonthGrid : public QWidget {
    Q_OBJECT
public:
    explicit MonthGrid(QWidget* parent = nullptr);
    void set(QDate month, QDate selected, QDate today, const QMap<int, int>& counts, const QStringList& weekdays);
    int rowCount() const { return rows_; }
    // The cell of a day of the shown month, or null.
    DayCell* cellOf(int dayOfMonth) const;
    // Every cell of the shown rows, row by row.
    QList<DayCell*> cells() const;
    // Leading blanks before day 1 (0 for a month starting on Monday).
    static int leadOf(QDate month);
    static int rowsOf(QDate month);

Q_SIGNALS:
    void daySelected(QDate day);

private:
    QList<ui::Text*> heading_;
    QList<DayCell*> cells_;  // 6 rows of 7
    QList<QWidget*> rowWidgets_;
    int rows_ = 0;
};

// One appointment of the day: time, title, customer and site, delete.
class AppointmentRow : public QWidget {
    Q_OBJECT
public:
    explicit AppointmentRow(QWidget* parent = nullptr);
    void set(const Appointment& appointment);
    const Appointment& appointment() const { return appointment_; }
    QString timeText() const;
    QString titleText() const;
    // The customer and site line; empty when absent.
    QString detailText() const;
    QToolButton* deleteButton() const { return delete_; }

Q_SIGNALS:
    void deleteRequested(const Appointment& appointment);

private:
    Appointment appointment_;
    ui::Text* time_;
    ui::Text* title_;
    ui::Text* detail_;
    QToolButton* delete_;
};

}  // namespace calendar_screen_detail

// The appointments of one day and the form that adds one. The same panel
// shows another day when the selection changes; what was typed stays.
class DayPanel : public QWidget {
    Q_OBJECT
public:
    using Row = calendar_screen_detail::AppointmentRow;

    DayPanel(state::ProviderContainer& container, QDate day, QWidget* parent = nullptr);

    QDate day() const { return day_; }
    void setDay(QDate day);

    QString heading() const;
    QList<Row*> rows() const;
    ui::Text* emptyText() const { return empty_; }
    QLineEdit* timeField() const { return time_; }
    QLineEdit* titleField() const { return title_; }
    QPushButton* addButton() const { return add_; }
    QPushButton* moreButton() const { return more_; }
    bool expanded() const { return expanded_; }
    CustomerPicker* customerPicker() const { return picker_; }
    QComboBox* siteField() const { return site_; }
    std::optional<QString> chosenSiteId() const { return siteId_; }
    std::optional<QString> chosenCustomerId() const { return customerId_; }

    // Opens the time picker (as a click on the time field does).
    void pickTime();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void render(const QList<Appointment>& appointments);
    void retext(const AppL10n& l10n);
    void setExpanded(bool expanded);
    void fillSites();
    QCoro::Task<void> add();
    QCoro::Task<void> remove(QString id);
    QCoro::Task<void> askTime();

    state::Watcher watcher_;
    async::Subscription daySub_;
    QDate day_;
    std::optional<QString> siteId_;
    std::optional<QString> customerId_;
    QString customerName_;
    bool expanded_ = false;
    bool busy_ = false;
    bool picking_ = false;
    QList<Site> sites_;

    AppCard* card_;
    ui::Text* heading_;
    QWidget* rowsBox_;
    QVBoxLayout* rowsLayout_;
    QList<Row*> rows_;
    ui::Text* empty_;
    ui::Text* timeLabel_;
    ui::Text* titleLabel_;
    QLineEdit* time_;
    QLineEdit* title_;
    QPushButton* add_;
    QPushButton* more_;
    QWidget* choosers_;
    CustomerPicker* picker_;
    ui::Text* siteLabel_;
    QComboBox* site_;
};

// The firm's appointments calendar ("/calendar"): a month grid with the
// number of appointments per day and the panel of the selected day.
class CalendarScreen : public QWidget {
    Q_OBJECT
public:
    explicit CalendarScreen(state::ProviderContainer& container, QWidget* parent = nullptr);

    QDate shownMonth() const { return month_; }
    QDate selectedDay() const { return selected_; }
    void stepMonth(int delta);
    void select(QDate day);

    QString monthLabel() const;
    QToolButton* previousButton() const { return previous_; }
    QToolButton* nextButton() const { return next_; }
    calendar_screen_detail::MonthGrid* grid() const { return grid_; }
    DayPanel* dayPanel() const { return panel_; }
    PageHeader* header() const { return header_; }

private:
    void renderGrid();
    void watchCounts();
    void retext(const AppL10n& l10n);

    state::Watcher watcher_;
    async::Subscription countsSub_;
    QDate month_;
    QDate selected_;
    QMap<int, int> counts_;
    PageHeader* header_;
    ui::Text* title_;
    ui::Text* subtitle_;
    QToolButton* previous_;
    QToolButton* next_;
    ui::Text* monthLabel_;
    calendar_screen_detail::MonthGrid* grid_;
    DayPanel* panel_;
};
