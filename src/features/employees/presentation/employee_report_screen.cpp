/*
 * Shows one employee's hour report and keeps it in step with the stored employees, sites and
 * entries. Provider callbacks and the two filters store what they received and call recompute(),
 * which derives the worked days; render() then turns these into the header, the summary, the day
 * rows and the button states. A language change runs retext(), which ends in render() as well. The
 * watchers are registered after the widgets are built, because their callbacks write into them.
 * Choosing dates and printing are coroutines that can outlive the screen, so they hold it in a
 * QPointer and check that after waiting.
 */
#include "features/employees/presentation/employee_report_screen.h"

#include "async/task.h"
#include "core/l10n/providers.h"
#include "core/utils/date_format.h"
#include "core/utils/duration_format.h"
#include "core/widgets/app_card.h"
#include "core/widgets/app_pill.h"
#include "core/widgets/async_value_widget.h"
#include "core/widgets/empty_state.h"
#include "core/widgets/page_frame.h"
#include "core/widgets/page_header.h"
#include "core/widgets/period_picker.h"
#include "features/company/data/providers.h"
#include "features/employees/data/providers.h"
#include "features/employees/presentation/employee_error_message.h"
#include "features/entries/data/providers.h"
#include "features/print/employee_report_printer.h"
#include "features/print/print_dialog_provider.h"
#include "features/sites/data/providers.h"
#include "log/developer_log.h"
#include "routing/app_router.h"
#include "ui/buttons.h"
#include "ui/date_range_dialog.h"
#include "ui/flow_layout.h"
#include "ui/snack_bar.h"
#include "ui/text.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace employee_report_detail {

// Has no watchers of its own: its texts change only through setSummary(), which has to be called
// again for new figures and for a new language. The four pills stay for the widget's lifetime,
// while the site lines grow and shrink with the data.
class ReportSummary final : public QWidget {
public:
    explicit ReportSummary(QWidget* parent) : QWidget(parent) {
        auto* outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        auto* pills = new QWidget(body);
        auto* flow = new ui::FlowLayout(pills, 8, 8);
        flow->setContentsMargins(0, 0, 0, 0);
        // The position in pills_ decides the meaning: setSummary() writes days to 0, sites to 1,
        // the average to 2 and breaks to 3. Changing the order here moves the accent tone to
        // another figure.
        for (int i = 0; i < 4; ++i) {
            pills_ << new AppPill({.tone = i == 0 ? PillTone::accent : PillTone::neutral}, pills);
            flow->addWidget(pills_.last());
        }
        column->addWidget(pills);
        sites_ = new QVBoxLayout;
        sites_->setSpacing(6);
        column->addLayout(sites_);
        outer->addWidget(new AppCard({.child = body}, this));
    }

    void setSummary(const HoursSummary& s, const AppL10n& l) {
        pills_[0]->setLabel(AppL10n::fill(l.pick(u"{n} Tage"_s, u"{n} Days"_s, u"{n} Ditë"_s),
                                          {{u"n", QString::number(s.days)}}));
        pills_[1]->setLabel(l.count(s.sites, {u"{n} Baustelle"_s, u"{n} Baustellen"_s}, {u"{n} site"_s, u"{n} sites"_s},
                                    {u"{n} punishte"_s, u"{n} punishte"_s}));
        pills_[2]->setLabel(l.pick(u"Durchschnitt pro Tag: "_s, u"Average per day: "_s, u"Mesatarja në ditë: "_s) +
                            formatHoursMinutes(s.averageMinutesPerDay, l));
        pills_[3]->setLabel(l.pick(u"Pause: "_s, u"Break: "_s, u"Pushimi: "_s) + formatHoursMinutes(s.breakMinutes, l));
        // One line per site, updated in place.
        while (lines_.size() < s.perSite.size()) {
            auto* line = new QWidget(this);
            auto* row = new QHBoxLayout(line);
            row->setContentsMargins(0, 0, 0, 0);
            auto* name = new ui::Text({}, ui::TextRole::bodyMedium, line);
            name->setElide(true);
            auto* hours = new ui::Text({}, ui::TextRole::labelLarge, line);
            row->addWidget(name, 1);
            row->addWidget(hours);
            sites_->addWidget(line);
            lines_.append({line, name, hours});
        }
        while (lines_.size() > s.perSite.size()) delete lines_.takeLast().line;
        // Both lists now have the same length, so i is valid in each. Every kept line gets both
        // texts again and shows nothing of the site it stood for before. Going from three sites to
        // one deletes the last two lines and refills the first.
        for (int i = 0; i < s.perSite.size(); ++i) {
            lines_[i].name->setText(s.perSite[i].siteName);
            lines_[i].hours->setText(formatHoursMinutes(s.perSite[i].minutes, l));
        }
    }

    QStringList pillLabels() const {
        QStringList out;
        for (AppPill* p : pills_) out << p->label();
        return out;
    }
    QStringList siteLines() const {
        QStringList out;
        for (const Line& l : lines_) out << l.name->sourceText() + u'|' + l.hours->sourceText();
        return out;
    }

private:
    // The line widget is the parent of both texts, so deleting it frees them too. The other two
    // pointers must therefore leave lines_ together with it.
    struct Line {
        QWidget* line;
        ui::Text* name;
        ui::Text* hours;
    };
    QList<AppPill*> pills_;
    QVBoxLayout* sites_;
    QList<Line> lines_;
};

// Builds the row without any content; setDay() fills it, and may do so repeatedly for different
// days.
DayRow::DayRow(QWidget* parent) : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    auto* left = new QVBoxLayout;
    left->setSpacing(2);
    date_ = new ui::Text({}, ui::TextRole::titleSmall, body);
    weekday_ = new ui::Text({}, ui::TextRole::bodySmall, body);
    weekday_->setColorRole(ui::ColorRole::onSurfaceVariant);
    left->addWidget(date_);
    left->addWidget(weekday_);
    // Takes up the spare height, so date and weekday stay at the top when a wrapped note makes the
    // row taller.
    left->addStretch(1);
    auto* leftBox = new QWidget(body);
    leftBox->setLayout(left);
    // A fixed width makes the site column start at the same place in every row, however long the
    // date or weekday is.
    leftBox->setFixedWidth(104);
    row->addWidget(leftBox);
    auto* middle = new QVBoxLayout;
    middle->setSpacing(2);
    site_ = new ui::Text({}, ui::TextRole::titleSmall, body);
    // A long site name is cut short on its one line, whereas the note below wraps and lets the row
    // grow.
    site_->setElide(true);
    times_ = new ui::Text({}, ui::TextRole::bodyMedium, body);
    times_->setColorRole(ui::ColorRole::onSurfaceVariant);
    note_ = new ui::Text({}, ui::TextRole::bodyMedium, body);
    note_->setWordWrap(true);
    middle->addWidget(site_);
    middle->addWidget(times_);
    middle->addWidget(note_);
    row->addLayout(middle, 1);
    duration_ = new ui::Text({}, ui::TextRole::titleSmall, body);
    row->addWidget(duration_, 0, Qt::AlignTop);
    card_ = new AppCard({.child = body, .insets = {16, 12, 16, 12}}, this);
    outer->addWidget(card_);
}

void DayRow::setDay(const WorkedDay& day, const AppL10n& l, std::function<void(const WorkedDay&)> onTap) {
    // The row keeps its own copy because the tap handler reads day_ at the time of the tap, when
    // the list that `day` came from may have been replaced.
    day_ = day;
    date_->setText(formatShortDate(l, day.date));
    weekday_->setText(weekdayName(l, day.date));
    site_->setText(day.siteName);
    const QString span = asClockTime(day.startMinutes) + u'–' + asClockTime(day.endMinutes);
    // arg() applies to the picked phrase alone, before it is appended to the span. A break of 30
    // minutes gives "Break 30min" in English.
    times_->setText(span + l.pick(u"  ·  Pause %1 Min."_s, u"  ·  Break %1min"_s, u"  ·  Pushimi %1 min"_s)
                               .arg(day.breakMinutes));
    note_->setText(day.note);
    // A note of nothing but spaces counts as none, so it leaves no blank line in the card. The
    // call is needed in both directions, since a reused row may have had its note hidden.
    note_->setVisible(!day.note.trimmed().isEmpty());
    duration_->setText(formatHoursMinutes(day.minutes, l));
    // Without a site id there is no site log to open. The handler has to be cleared explicitly,
    // because a reused row may still carry the one from an earlier day.
    if (day.siteId.isEmpty()) card_->setOnTap({});
    else card_->setOnTap([this, onTap = std::move(onTap)] { onTap(day_); });
}

QStringList DayRow::texts() const {
    // isHidden() reports the row's own setVisible() choice even while the window is not on screen,
    // which isVisible() would not. The result has five texts without a note and six with one.
    QStringList out{date_->sourceText(), weekday_->sourceText(), site_->sourceText(), times_->sourceText()};
    if (!note_->isHidden()) out << note_->sourceText();
    out << duration_->sourceText();
    return out;
}

}  // namespace employee_report_detail

using employee_report_detail::DayRow;
using employee_report_detail::ReportSummary;

// The id stays fixed for the screen's lifetime. The employee is looked up by it in each
// recompute(), so the list may arrive after the screen was built or change while it is open.
EmployeeReportScreen::EmployeeReportScreen(state::ProviderContainer& container, QString employeeId, QWidget* parent)
    : QWidget(parent), watcher_(container), employeeId_(std::move(employeeId)) {
    setObjectName(u"employeeReportScreen"_s);
    ui::markSurface(this);
    setAutoFillBackground(true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = makeVerticalScroll(this);
    outer->addWidget(scroll);

    auto* column = new QWidget;
    auto* page = new QVBoxLayout(column);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(14);

    // Header: title, "Hours report" with the day and total pills, print.
    title_ = new ui::Text({}, ui::TextRole::headlineSmall);
    title_->setWordWrap(true);
    auto* subtitle = new QWidget;
    auto* subtitleRow = new ui::FlowLayout(subtitle, 8, 6);
    subtitleRow->setContentsMargins(0, 2, 0, 0);
    subtitleText_ = new ui::Text({}, ui::TextRole::bodyMedium, subtitle);
    subtitleText_->setColorRole(ui::ColorRole::onSurfaceVariant);
    daysPill_ = new AppPill({.icon = u"event"_s}, subtitle);
    totalPill_ = new AppPill({.icon = u"schedule"_s, .tone = PillTone::accent, .mono = true}, subtitle);
    subtitleRow->addWidget(subtitleText_);
    subtitleRow->addWidget(daysPill_);
    subtitleRow->addWidget(totalPill_);
    print_ = ui::makeButton(ui::ButtonVariant::outlined, {}, u"print"_s, 18);
    print_->setObjectName(u"printReport"_s);
    connect(print_, &QPushButton::clicked, this, [this] {
        // Stops a second print job from starting while one is running; render() also disables the
        // button during that time.
        if (!printing_) async::spawn(print(), u"printing the hour report failed"_s, u"employees"_s);
    });
    // Despite its name this points to the container. The router itself is read only when a button
    // is clicked, so the container has to outlive the header.
    auto* router = &container;
    header_ = new PageHeader({.title = title_,
                              .subtitle = subtitle,
                              .onBack = [router] { router->read(goRouterProvider)->goNamed(u"employees"_s); },
                              .actions = {print_},
                              .onClose = [router] { router->read(goRouterProvider)->goNamed(u"home"_s); }},
                             column);
    page->addWidget(header_);

    // Filters: the period chips, then the date range.
    periods_ = new PeriodPicker(container, period_, [this](Period p) { setPeriod(p); }, column);
    page->addWidget(periods_);
    auto* rangeRow = new QHBoxLayout;
    rangeRow->setSpacing(4);
    range_ = ui::makeButton(ui::ButtonVariant::outlined, {}, u"date_range"_s, 18, column);
    range_->setObjectName(u"chooseDates"_s);
    connect(range_, &QPushButton::clicked, this,
            [this] { async::spawn(pickRange(), u"choosing dates failed"_s, u"employees"_s); });
    clearRange_ = ui::makeIconButton(u"close"_s, {}, column);
    clearRange_->setObjectName(u"clearDates"_s);
    clearRange_->hide();
    connect(clearRange_, &QToolButton::clicked, this, [this] { setSpan(std::nullopt); });
    rangeRow->addWidget(range_);
    rangeRow->addWidget(clearRange_);
    rangeRow->addStretch(1);
    page->addLayout(rangeRow);

    // Body: the summary and the day rows, or the empty state.
    listView_ = new QWidget;
    auto* list = new QVBoxLayout(listView_);
    list->setContentsMargins(0, 0, 0, 24);
    list->setSpacing(8);
    summary_ = new ReportSummary(listView_);
    list->addWidget(summary_);
    rowsLayout_ = new QVBoxLayout;
    rowsLayout_->setSpacing(8);
    list->addLayout(rowsLayout_);
    empty_ = new EmptyState({.icon = u"schedule"_s}, listView_);
    list->addWidget(empty_);
    // Entries arrive through this widget and not through watcher_. Its data callback stores them
    // and recomputes, and the last callback invalidates the provider so that the entries are
    // loaded afresh.
    body_ = new AsyncValueWidget<QList<WorkEntry>>(
        container, listView_,
        [this](const QList<WorkEntry>& entries) {
            entries_ = entries;
            recompute();
        },
        [this] { watcher_.container().invalidate(allEntriesProvider); });
    page->addWidget(body_);
    page->addStretch(1);
    scroll->setWidget(new ModulePanel({.body = column, .maxWidth = 1100}));

    watcher_.watch(appL10nProvider, [this](const AppL10n& l10n) { retext(l10n); });
    watcher_.watch(employeesStreamProvider, [this](const state::AsyncValue<QList<Employee>>& v) {
        // With no list available this is empty, and recompute() then finds no employee: the title
        // falls back to the general one, no days are shown and printing is disabled.
        employees_ = v.valueOr({});
        recompute();
    });
    watcher_.watch(allSitesProvider, [this](const state::AsyncValue<QList<Site>>& v) {
        sites_ = v.valueOr({});
        recompute();
    });
    // Nothing on the screen shows the company, so the callback is empty. The watch keeps the
    // stream in use for print(), which reads its current value without waiting and gives up if
    // there is none.
    watcher_.watch(companyStreamProvider, [](const state::AsyncValue<Company>&) {});
    body_->watch(allEntriesProvider);
}

QString EmployeeReportScreen::title() const { return title_->sourceText(); }
QStringList EmployeeReportScreen::headerPills() const { return {daysPill_->label(), totalPill_->label()}; }
QStringList EmployeeReportScreen::summaryPills() const { return summary_->pillLabels(); }
QStringList EmployeeReportScreen::siteLines() const { return summary_->siteLines(); }
QList<DayRow*> EmployeeReportScreen::dayRows() const { return rows_; }

// A chosen date range takes precedence over the period chip. The same text goes on the range
// button and to the printer.
QString EmployeeReportScreen::periodLabel() const {
    const AppL10n l10n = watcher_.container().read(appL10nProvider);
    if (span_) return formatShortDate(l10n, span_->start) + u" – "_s + formatShortDate(l10n, span_->end);
    return label(period_, l10n, QDate::currentDate());
}

void EmployeeReportScreen::setPeriod(Period period) {
    period_ = period;
    periods_->setValue(period);
    // Choosing a chip ends the date range; otherwise periodLabel() would go on naming the old
    // dates.
    span_.reset();
    recompute();
}

// period_ is left alone, so clearing the range returns to the chip chosen before. With thisMonth
// selected, picking dates and then clearing them shows this month again.
void EmployeeReportScreen::setSpan(std::optional<DateSpan> span) {
    span_ = span;
    recompute();
}

// Derives everything anew from the stored inputs, so employees, sites and entries may arrive in
// any order and each arrival corrects the result.
void EmployeeReportScreen::recompute() {
    // Clearing first makes sure that an employee who has left the list is not shown from an
    // earlier run.
    employee_.reset();
    for (const Employee& e : employees_)
        if (e.id == employeeId_) {
            employee_ = e;
            break;
        }
    // The days depend on a known employee: entries that are already loaded stay unused until the
    // lookup succeeds.
    days_ = employee_ ? workedDays(employee_->id, employee_->name, entries_, period_, sites_, span_) : QList<WorkedDay>();
    render();
}

void EmployeeReportScreen::render() {
    // rowsLayout_ is null until the constructor builds the body, so a call before that point
    // returns without touching widgets that do not exist yet.
    if (!rowsLayout_) return;
    const AppL10n l = watcher_.container().read(appL10nProvider);
    const HoursSummary s = summarize(days_);
    title_->setText(employee_ ? employee_->name
                              : l.pick(u"Stundenbericht"_s, u"Hours report"_s, u"Raporti i orëve"_s));
    daysPill_->setLabel(AppL10n::fill(l.pick(u"{n} Tage"_s, u"{n} Days"_s, u"{n} Ditë"_s), {{u"n", QString::number(s.days)}}));
    totalPill_->setLabel(formatHoursMinutes(s.totalMinutes, l));
    // Needs an employee and at least one day, and no print job under way. This is evaluated only
    // here, so whoever changes printing_ must call render() afterwards, as print() does.
    print_->setEnabled(employee_.has_value() && !days_.isEmpty() && !printing_);
    range_->setText(span_ ? periodLabel() : l.pick(u"Zeitraum wählen"_s, u"Choose dates"_s, u"Zgjidh periudhën"_s));
    // The accessible name is a copy of the text and has to be set again whenever the text changes.
    range_->setAccessibleName(range_->text());
    clearRange_->setVisible(span_.has_value());

    summary_->setSummary(s, l);
    // The summary and the empty state depend on the same test with opposite results, so exactly
    // one of them is shown.
    summary_->setVisible(!days_.isEmpty());
    empty_->setVisible(days_.isEmpty());
    // Rows are reused in order; only the surplus is made or removed.
    while (rows_.size() < days_.size()) {
        auto* row = new DayRow(listView_);
        rowsLayout_->addWidget(row);
        rows_ << row;
    }
    while (rows_.size() > days_.size()) delete rows_.takeLast();
    // The tap handler holds the container and receives the day from its row, so it keeps neither
    // the screen nor a reference into days_.
    auto* router = &watcher_.container();
    // rows_ and days_ are equally long by now. Going from five days to three deletes the last two
    // rows and refills the first three with the new days.
    for (int i = 0; i < days_.size(); ++i)
        rows_[i]->setDay(days_[i], l, [router](const WorkedDay& day) {
            // The month goes in without a leading zero: a shift on 5 March 2024 opens its site
            // with year 2024 and month 3.
            router->read(goRouterProvider)
                ->goNamed(u"site"_s, {{u"siteId"_s, day.siteId}},
                          {{u"year"_s, QString::number(day.date.year())}, {u"month"_s, QString::number(day.date.month())}});
        });
}

// Sets the texts that depend on the language alone.
void EmployeeReportScreen::retext(const AppL10n& l) {
    subtitleText_->setText(l.pick(u"Stundenbericht"_s, u"Hours report"_s, u"Raporti i orëve"_s));
    header_->setBackTooltip(l.pick(u"Zurück"_s, u"Back"_s, u"Prapa"_s));
    print_->setText(l.pick(u"Drucken"_s, u"Print"_s, u"Printo"_s));
    print_->setAccessibleName(print_->text());
    const QString clear = l.pick(u"Filter zurücksetzen"_s, u"Clear filters"_s, u"Pastro filtrat"_s);
    clearRange_->setToolTip(clear);
    clearRange_->setAccessibleName(clear);
    empty_->setMessage(l.pick(u"In diesem Zeitraum wurden keine Stunden erfasst."_s, u"No hours recorded in this period."_s,
                              u"Në këtë periudhë nuk janë regjistruar orë."_s));
    // Pills, day rows and the range button mix data with translated words, so they are written
    // again from the current days.
    render();
}

QCoro::Task<void> EmployeeReportScreen::pickRange() {
    QPointer<EmployeeReportScreen> self = this;
    const AppL10n l = watcher_.container().read(appL10nProvider);
    const int year = QDate::currentDate().year();
    std::optional<ui::DateRange> initial;
    // The dialog starts from the range in force; with only a period chip active it starts without
    // one.
    if (span_) initial = ui::DateRange{span_->start, span_->end};
    ui::DateRangeTexts texts{.title = l.pick(u"Zeitraum wählen"_s, u"Choose dates"_s, u"Zgjidh periudhën"_s),
                             .cancel = l.pick(u"Abbrechen"_s, u"Cancel"_s, u"Anulo"_s),
                             .confirm = l.pick(u"Speichern"_s, u"Save"_s, u"Ruaj"_s),
                             .formatDate = [l](QDate d) { return formatShortDate(l, d); }};
    // The limits follow the current year: in 2025 they run from 1 January 2022 to 31 December
    // 2026.
    auto picking = ui::pickDateRange(this, QDate(year - 3, 1, 1), QDate(year + 1, 12, 31), initial, std::move(texts),
                                     l.locale());
    const std::optional<ui::DateRange> picked = co_await std::move(picking);
    // The screen may have been destroyed while the dialog was open, so this check must precede any
    // use of a member. A dismissed dialog gives no range and leaves the filter as it was.
    if (!self || !picked) co_return;
    setSpan(DateSpan{picked->start, picked->end});
}

QCoro::Task<void> EmployeeReportScreen::print() {
    auto& c = watcher_.container();
    const auto company = c.read(companyStreamProvider).valueOrNull();
    // Repeats the conditions of the print button, since this method can also be called directly,
    // and adds the company. If one is missing it ends without a message.
    if (!company || !employee_ || days_.isEmpty()) co_return;
    QPointer<EmployeeReportScreen> self = this;
    const AppL10n l = c.read(appL10nProvider);
    // Days, name, label and total are fixed before the wait. A provider update during printing can
    // replace days_ and employee_, but the printed report stays consistent in itself.
    const QList<WorkedDay> days = days_;
    const QString fullName = employee_->name;
    const QString label = periodLabel();
    const int total = summarize(days).totalMinutes;
    const auto dialog = c.read(printDialogProvider);
    printing_ = true;
    render();
    // Holding the exception lets success and failure share the steps below, so printing_ is reset
    // in both cases and the button does not stay disabled.
    std::exception_ptr failure;
    try {
        auto printing = EmployeeReportPrinter{}.printReport(*company, days, fullName, l, l.localeName(), label, total,
                                                            this, *dialog);
        co_await std::move(printing);
    } catch (...) {
        failure = std::current_exception();
    }
    // Logged before the check on self, so that a failure is recorded even when the screen has
    // gone.
    if (failure) devlog::write(u"printing the hour report failed"_s, u"employees"_s, failure);
    if (!self) co_return;
    printing_ = false;
    render();
    // The language is read again because it may have changed while printing was under way.
    if (failure) ui::showSnackBar(this, genericErrorMessage(c.read(appL10nProvider)));
}
