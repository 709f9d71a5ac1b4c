/*
 * Lets the user choose a span of days in a calendar and hands it to a waiting coroutine. A click
 * goes to pick(), which updates start_ and end_, and showRange() then rebuilds the text, the
 * confirm button's state and the day colours from those two dates. No valid start_ means nothing
 * is chosen; a start_ without an end_ is a range still open.
 */
#include "ui/date_range_dialog.h"

#include "ui/icons.h"
#include "ui/text.h"
#include "ui/theme.h"

#include <QCalendarWidget>
#include <QCoro/QCoroSignal>
#include <QPointer>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ui {

// The base class is built before texts_, so it reads the title before texts is moved from. In the
// body use texts_, not the emptied parameter.
DateRangeDialog::DateRangeDialog(QWidget* parent, QDate first, QDate last, std::optional<DateRange> initial,
                                 DateRangeTexts texts, const QLocale& locale)
    : AppDialog(parent, texts.title), texts_(std::move(texts)) {
    setObjectName(QStringLiteral("dateRangeDialog"));
    rangeText_ = new Text({}, TextRole::titleMedium, this);
    rangeText_->setObjectName(QStringLiteral("dateRangeText"));
    body()->addWidget(rangeText_);
    calendar_ = new QCalendarWidget(this);
    calendar_->setLocale(locale);
    calendar_->setFirstDayOfWeek(Qt::Monday);
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar_->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    calendar_->setDateRange(first, last);
    calendar_->setMinimumSize(300, 240);
    body()->addWidget(calendar_);
    cancel_ = addAction(ButtonVariant::text, texts_.cancel, 0);
    confirm_ = addAction(ButtonVariant::filled, texts_.confirm, 1);
    // Selecting the end makes the calendar open on the month where the old range stops.
    if (initial) {
        start_ = initial->start;
        end_ = initial->end;
        calendar_->setSelectedDate(initial->end);
    }
    connect(calendar_, &QCalendarWidget::clicked, this, [this](QDate date) { pick(date); });
    // The day formats hold fixed colours, so a new theme means building them again.
    onThemeChanged(this, [this] { showRange(); });
    // Has to come last, as it uses the text, the calendar and the confirm button.
    showRange();
}

std::optional<DateRange> DateRangeDialog::range() const {
    if (!start_.isValid()) return std::nullopt;
    return DateRange{start_, end_.isValid() ? end_ : start_};
}

// Keeps end_ either invalid or not before start_. Clicks on 10, 14, 12 give 10 alone, 10 to 14,
// then a new start at 12; a click on 8 restarts there, and a second one on 8 makes a range of that
// single day.
void DateRangeDialog::pick(QDate date) {
    if (!date.isValid()) return;
    if (!start_.isValid() || end_.isValid() || date < start_) {
        start_ = date;
        end_ = {};
    } else {
        end_ = date;
    }
    calendar_->setSelectedDate(date);
    showRange();
}

QString DateRangeDialog::rangeText() const { return rangeText_->sourceText(); }

void DateRangeDialog::showRange() {
    const auto format = [this](QDate d) { return texts_.formatDate ? texts_.formatDate(d) : d.toString(Qt::ISODate); };
    QString text = QStringLiteral("–");
    if (start_.isValid())
        text = format(start_) + QStringLiteral(" – ") + (end_.isValid() ? format(end_) : QStringLiteral("…"));
    rangeText_->setText(text);
    // Confirming needs a start, so range() has a value whenever this button closes the dialog.
    confirm_->setEnabled(start_.isValid());

    const ThemeData& t = Theme::of();
    // The theme's arrows and weekend days like the other days.
    for (const auto& [name, icon] : {std::pair{"qt_calendar_prevmonth", "chevron_left"}, {"qt_calendar_nextmonth", "chevron_right"}})
        if (auto* button = calendar_->findChild<QToolButton*>(QLatin1String(name)))
            button->setIcon(symbolIcon(QLatin1String(icon), ColorRole::onPrimary));
    QTextCharFormat weekend;
    weekend.setForeground(t.colorScheme.onSurface);
    calendar_->setWeekdayTextFormat(Qt::Saturday, weekend);
    calendar_->setWeekdayTextFormat(Qt::Sunday, weekend);
    calendar_->setDateTextFormat(QDate(), QTextCharFormat());  // clears every day's format
    if (!start_.isValid()) return;
    QTextCharFormat between;
    between.setBackground(withOpacity(t.colorScheme.primary, 0.16));
    QTextCharFormat ends;
    ends.setBackground(t.colorScheme.primary);
    ends.setForeground(t.colorScheme.onPrimary);
    // With no end yet, the start counts as both ends and is the one coloured day. For 10 to 14,
    // days 10 and 14 are solid and 11 to 13 tinted.
    const QDate last = end_.isValid() ? end_ : start_;
    // Bounded by the calendar's range, so a long span costs at most a few years of days.
    for (QDate d = std::max(start_, calendar_->minimumDate()); d <= last && d <= calendar_->maximumDate(); d = d.addDays(1))
        calendar_->setDateTextFormat(d, d == start_ || d == last ? ends : between);
}

// The texts and the locale are taken by value because the coroutine goes on after the caller's own
// objects may be gone.
QCoro::Task<std::optional<DateRange>> pickDateRange(QWidget* parent, QDate first, QDate last,
                                                   std::optional<DateRange> initial, DateRangeTexts texts,
                                                   QLocale locale) {
    QPointer<DateRangeDialog> dialog = new DateRangeDialog(parent, first, last, initial, std::move(texts), locale);
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    std::optional<DateRange> picked;
    if (dialog) {
        // 1 is the confirm button's result; cancel and Escape both end with 0 and leave the answer
        // empty.
        if (result == 1) picked = dialog->range();
        // Closing only hides the dialog, so it has to be deleted here, after its range has been
        // read.
        dialog->deleteLater();
    }
    co_return picked;
}

}  // namespace ui
