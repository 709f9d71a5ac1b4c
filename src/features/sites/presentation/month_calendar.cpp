/*
 * Shows a month of work entries as a grid of days, with the entries of a chosen day listed below.
 * All display goes through MonthCalendar::refresh(): provider changes, the arrows and a tap on a
 * day only change state and then call it, and it reads the lists afresh and fills the widgets. Day
 * cells are made once and reused for each month, and day lines are kept as a pool that grows when
 * a day needs more. A tapped line emits the site and month of its entry, which showMonthCalendar()
 * turns into closing the sheet and going to that site.
 */
#include "features/sites/presentation/month_calendar.h"

#include "core/l10n/providers.h"
#include "core/theme/app_theme.h"
#include "core/utils/date_format.h"
#include "core/utils/duration_format.h"
#include "core/widgets/error_view.h"
#include "features/entries/data/providers.h"
#include "features/sites/data/providers.h"
#include "routing/app_router.h"
#include "ui/buttons.h"
#include "ui/icons.h"
#include "ui/sheet.h"
#include "ui/text.h"
#include "ui/theme.h"

#include <QCoro/QCoroSignal>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMap>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using month_calendar_detail::DayCell;
using month_calendar_detail::DayLine;

namespace {

// The longest case is a month of 31 days that begins on a Sunday: 6 empty cells and 31 days make
// 37, which is more than five weeks hold.
constexpr int gridCells = 42;  // six weeks

}  // namespace

QString entriesCount(const AppL10n& l10n, qsizetype n) {
    return l10n.count(n, {u"1 Eintrag"_s, u"{n} Einträge"_s}, {u"1 entry"_s, u"{n} entries"_s},
                      {u"1 hyrje"_s, u"{n} hyrje"_s});
}

// Whole hours have no decimal and other amounts are rounded to one: 480 gives "8", 450 gives "7.5"
// and 479 gives "8.0". The decimal sign is a point in every language, since QString::number()
// ignores the locale.
QString dayHoursFigure(int minutes) {
    if (minutes % 60 == 0) return QString::number(minutes / 60);
    return QString::number(minutes / 60.0, 'f', 1);
}

// ---------------------------------------------------------------------------

DayCell::DayCell(QWidget* parent) : QAbstractButton(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
    // Colours and fonts are taken from the theme while painting, so a repaint is all a theme
    // change needs.
    ui::onThemeChanged(this, [this] { update(); });
    setBlank();
}

void DayCell::setDay(int day, std::optional<int> minutes, bool today, bool selected) {
    day_ = day;
    minutes_ = minutes;
    today_ = today;
    selected_ = selected;
    // What counts is that there are minutes at all, not how many: a day whose entries add up to 0
    // can still be opened, while a day without entries cannot.
    const bool tappable = minutes.has_value();
    setEnabled(tappable);
    setCursor(tappable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(tappable ? Qt::StrongFocus : Qt::NoFocus);
    // hoursText() reads minutes_, so the fields must be set before this. Day 5 with 450 minutes is
    // announced as "5, 7.5h".
    setAccessibleName(tappable ? QString::number(day) + u", "_s + hoursText() : QString::number(day));
    update();
}

// Clears every field because cells are reused: one that showed a day of the last month may lie
// outside the next.
void DayCell::setBlank() {
    day_ = 0;
    minutes_.reset();
    today_ = selected_ = false;
    setEnabled(false);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName({});
    update();
}

QString DayCell::hoursText() const { return minutes_ ? dayHoursFigure(*minutes_) + u"h"_s : QString(); }

// The strength of the fill depends on underMouse(), so the cell must be painted again when the
// pointer comes or goes.
void DayCell::enterEvent(QEnterEvent*) { update(); }
void DayCell::leaveEvent(QEvent*) { update(); }

// Paints from back to front: the fill, the ring of today, then the texts. A selected day has the
// full colour whether hovered or not; a day with entries gets a light tint that deepens under the
// pointer or keyboard focus, and other days get no fill.
void DayCell::paintEvent(QPaintEvent*) {
    if (isBlank()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto& theme = ui::Theme::of();
    const auto& s = theme.colorScheme;
    // The grid has no spacing of its own, so this inset of 2 on each side makes the gap of 4
    // between neighbours.
    const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
    QColor fill;
    if (selected_)
        fill = s.primary;
    else if (minutes_)
        fill = ui::withOpacity(s.primary, underMouse() || ui::hasKeyboardFocus(this) ? 0.2 : 0.12);
    if (fill.isValid()) {
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(box, 8, 8);
    }
    if (today_) {
        p.setPen(QPen(s.primary, 1.5));
        p.setBrush(Qt::NoBrush);
        // A stroke is centred on its path, so moving the path in by half the pen width, 0.75 of
        // 1.5, keeps the ring inside the box.
        p.drawRoundedRect(box.adjusted(0.75, 0.75, -0.75, -0.75), 8, 8);
    }
    const QColor ink = selected_ ? s.onPrimary : s.onSurface;
    auto dayStyle = theme.textTheme.bodyMedium.withWeight(minutes_ ? 700 : 400);
    p.setPen(ink);
    p.setFont(dayStyle.font());
    // Without entries there is no second line, so the number stands alone in the middle of the
    // cell.
    if (!minutes_) {
        p.setPen(s.onSurfaceVariant);
        p.drawText(box, Qt::AlignCenter, QString::number(day_));
        return;
    }
    const QFontMetricsF dm(dayStyle.font());
    auto hoursStyle = theme.textTheme.labelSmall.withSize(10).withWeight(600);
    const QFontMetricsF hm(hoursStyle.font());
    // Number and hours are centred as one block. With a box 40 high and lines of 16 and 12, the
    // block is 28 high, starts 6 below the top of the box, and the hours start at 22.
    const qreal total = dm.height() + hm.height();
    const qreal top = box.top() + (box.height() - total) / 2;
    p.drawText(QRectF(box.left(), top, box.width(), dm.height()), Qt::AlignCenter, QString::number(day_));
    p.setFont(hoursStyle.font());
    p.setPen(selected_ ? s.onPrimary : s.primary);
    p.drawText(QRectF(box.left(), top + dm.height(), box.width(), hm.height()), Qt::AlignCenter,
               hm.elidedText(hoursText(), Qt::ElideRight, box.width()));
}

// ---------------------------------------------------------------------------

DayLine::DayLine(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(12);
    auto* icon = new ui::IconView(u"construction"_s, 20, ui::ColorRole::primary, this);
    // Mouse events pass through the children to the button, so the whole row reacts as one target.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    site_ = new ui::Text({}, ui::TextRole::titleSmall, this);
    site_->setElide(true);
    workers_ = new ui::Text({}, ui::TextRole::bodySmall, this);
    workers_->setColorRole(ui::ColorRole::onSurfaceVariant);
    workers_->setElide(true);
    texts->addWidget(site_);
    texts->addWidget(workers_);
    row->addLayout(texts, 1);
    total_ = new ui::Text({}, ui::TextRole::bodyMedium, this);
    total_->setFont(MonoTextStyle::mono(ui::Theme::of().textTheme).withWeight(600).font());
    // The font set above is worked out from the theme of that moment, so it has to be worked out
    // again when the theme changes.
    ui::onThemeChanged(total_, [this] {
        total_->setFont(MonoTextStyle::mono(ui::Theme::of().textTheme).withWeight(600).font());
    });
    row->addWidget(total_);
    for (auto* w : {static_cast<QWidget*>(site_), static_cast<QWidget*>(workers_), static_cast<QWidget*>(total_)})
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void DayLine::setValues(const QString& siteName, const QString& workers, const QString& total) {
    site_->setText(siteName);
    workers_->setText(workers);
    // An entry without workers hides the line, so the site name does not sit above an empty one.
    workers_->setVisible(!workers.isEmpty());
    total_->setText(total);
    setAccessibleName(QStringList{siteName, workers, total}.join(u", "_s));
}

QString DayLine::siteName() const { return site_->sourceText(); }
QString DayLine::workers() const { return workers_->sourceText(); }
QString DayLine::total() const { return total_->sourceText(); }

void DayLine::enterEvent(QEnterEvent*) { update(); }
void DayLine::leaveEvent(QEvent*) { update(); }

void DayLine::paintEvent(QPaintEvent*) {
    // The row has a background only while it is hovered, pressed or focused from the keyboard;
    // otherwise what lies behind it shows through.
    if (!(underMouse() || isDown() || ui::hasKeyboardFocus(this))) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ui::Theme::of().colorScheme.surfaceContainerHigh);
    p.drawRoundedRect(QRectF(rect()), 12, 12);
}

// ---------------------------------------------------------------------------

MonthCalendar::MonthCalendar(state::ProviderContainer& container, QDate month, QWidget* parent)
    : QWidget(parent), watcher_(container), month_(month.year(), month.month(), 1) {
    // month_ has been set to the first of the month, whatever day was passed in. Stepping by
    // months and finding the weekday of day 1 both build on that.
    setObjectName(u"monthCalendar"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    previous_ = ui::makeIconButton(u"chevron_left"_s, {}, this);
    connect(previous_, &QToolButton::clicked, this, [this] { step(-1); });
    next_ = ui::makeIconButton(u"chevron_right"_s, {}, this);
    connect(next_, &QToolButton::clicked, this, [this] { step(1); });
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    title_ = new ui::Text({}, ui::TextRole::titleMedium, this);
    title_->setWeightOverride(700);
    title_->setAlignment(Qt::AlignCenter);
    figures_ = new ui::Text({}, ui::TextRole::bodySmall, this);
    figures_->setColorRole(ui::ColorRole::onSurfaceVariant);
    figures_->setAlignment(Qt::AlignCenter);
    titles->addWidget(title_);
    titles->addWidget(figures_);
    head->addWidget(previous_);
    head->addLayout(titles, 1);
    head->addWidget(next_);
    column->addLayout(head);
    column->addSpacing(12);

    grid_ = new QWidget(this);
    gridLayout_ = new QGridLayout(grid_);
    gridLayout_->setContentsMargins(0, 0, 0, 0);
    gridLayout_->setHorizontalSpacing(0);
    gridLayout_->setVerticalSpacing(0);
    for (int c = 0; c < 7; ++c) {
        auto* name = new ui::Text({}, ui::TextRole::labelSmall, grid_);
        name->setColorRole(ui::ColorRole::onSurfaceVariant);
        name->setAlignment(Qt::AlignCenter);
        name->setContentsMargins(0, 0, 0, 6);
        gridLayout_->addWidget(name, 0, c);
        gridLayout_->setColumnStretch(c, 1);
        weekdays_ << name;
    }
    for (int i = 0; i < gridCells; ++i) {
        auto* cell = new DayCell(grid_);
        // The cell is asked for its day at the time of the click, because the same cell stands for
        // another day after a change of month.
        connect(cell, &QAbstractButton::clicked, this, [this, cell] { selectDay(cell->day()); });
        // Row 0 holds the weekday names, so the cells start in row 1: cell 9 goes to row 2, column
        // 2.
        gridLayout_->addWidget(cell, 1 + i / 7, i % 7);
        cells_ << cell;
    }
    column->addWidget(grid_);

    dayPart_ = new QWidget(this);
    auto* day = new QVBoxLayout(dayPart_);
    day->setContentsMargins(0, 12, 0, 0);
    day->setSpacing(0);
    auto* divider = new QFrame(dayPart_);
    divider->setFrameShape(QFrame::HLine);
    day->addWidget(divider);
    day->addSpacing(12);
    dayHeading_ = new ui::Text({}, ui::TextRole::titleSmall, dayPart_);
    dayHeading_->setObjectName(u"dayHeading"_s);
    day->addWidget(dayHeading_);
    day->addSpacing(4);
    lines_ = new QVBoxLayout;
    lines_->setSpacing(0);
    day->addLayout(lines_);
    dayPart_->hide();
    column->addWidget(dayPart_);

    // One generic handler serves three value types, since refresh() reads all of them itself. It
    // is hooked up last because refresh() touches nearly every widget made above.
    auto later = [this](const auto&) { refresh(); };
    watcher_.watch(appL10nProvider, later);
    watcher_.watch(allSitesProvider, later);
    watcher_.watch(allEntriesProvider, later);
}

QString MonthCalendar::title() const { return title_->sourceText(); }
QString MonthCalendar::figures() const { return figures_->sourceText(); }
QString MonthCalendar::dayHeading() const { return dayPart_->isHidden() ? QString() : dayHeading_->sourceText(); }

QStringList MonthCalendar::weekdayHeader() const {
    QStringList out;
    for (auto* w : weekdays_) out << w->sourceText();
    return out;
}

DayCell* MonthCalendar::cellOf(int day) const {
    for (auto* cell : cells_)
        if (!cell->isBlank() && cell->day() == day) return cell;
    return nullptr;
}

QList<DayLine*> MonthCalendar::dayLines() const {
    // The pool may hold more lines than the day needs, and lineTargets_ has one item per line in
    // use, so its size cuts off the hidden rest.
    return dayPart_->isHidden() ? QList<DayLine*>{} : lineWidgets_.mid(0, lineTargets_.size());
}

void MonthCalendar::step(int delta) {
    // From the first of a month addMonths() never has to shorten the day, as it would from 31
    // January to February.
    month_ = month_.addMonths(delta);
    // The selection must go with its month: refresh() marks the selected cell by day number alone,
    // so a kept 12 March would mark the 12th of April too.
    selected_.reset();
    refresh();
}

void MonthCalendar::selectDay(int day) {
    const QDate date(month_.year(), month_.month(), day);
    // A day that does not exist in the month, such as 0, is ignored. Choosing the selected day
    // again changes nothing; it does not clear the selection.
    if (!date.isValid() || selected_ == date) return;
    selected_ = date;
    refresh();
}

// Rebuilds the whole display from the providers, month_ and selected_, in this order: labels,
// failure view, month figures, cells, day lines. It can be called at any time and as often as
// needed, since it reuses the widgets it finds.
void MonthCalendar::refresh() {
    auto& c = watcher_.container();
    const AppL10n l10n = c.read(appL10nProvider);
    const auto sitesValue = c.read(allSitesProvider);
    const auto entriesValue = c.read(allEntriesProvider);
    const QDate today = QDate::currentDate();

    previous_->setToolTip(l10n.pick(u"Vorheriger Monat"_s, u"Previous month"_s, u"Muaji i kaluar"_s));
    previous_->setAccessibleName(previous_->toolTip());
    next_->setToolTip(l10n.pick(u"Nächster Monat"_s, u"Next month"_s, u"Muaji tjetër"_s));
    next_->setAccessibleName(next_->toolTip());
    const bool currentMonth = month_.year() == today.year() && month_.month() == today.month();
    // In the current month the way forward is closed, so stepping ahead ends there.
    next_->setEnabled(!currentMonth);
    title_->setText(monthYearLabel(l10n, month_.year(), month_.month()));
    const QStringList initials = weekdayInitials(l10n);
    // value() gives an empty string past the end of the list, so a short list leaves a header
    // blank instead of failing.
    for (int i = 0; i < 7; ++i) weekdays_[i]->setText(initials.value(i));

    // A list that failed before it ever had a value shows the failure (with
    // a retry) rather than an empty month.
    const bool failed = (!sitesValue.hasValue() && sitesValue.hasError()) ||
                        (!entriesValue.hasValue() && entriesValue.hasError());
    if (failed) {
        // When both lists failed, the error of the entries is shown; the error of the sites is
        // used only when the entries have a value or no error.
        const auto error = entriesValue.hasValue() || !entriesValue.hasError() ? sitesValue.error() : entriesValue.error();
        if (!errorView_) {
            errorView_ = new ErrorView(c, error, [this] {
                auto& container = watcher_.container();
                // Both lists are asked for again, whichever of them failed.
                container.invalidate(allSitesProvider);
                container.invalidate(allEntriesProvider);
            });
            // Put in at the place of the grid, so the month title and the arrows stay above the
            // error.
            static_cast<QVBoxLayout*>(layout())->insertWidget(layout()->indexOf(grid_), errorView_);
        } else {
            errorView_->setError(error);
        }
        errorView_->show();
        grid_->hide();
        dayPart_->hide();
        figures_->setText({});
        // The cells keep their old contents here; they are hidden and are filled again by the next
        // refresh that has no failure.
        return;
    }
    if (errorView_) errorView_->hide();
    grid_->show();

    QHash<QString, QString> siteNames;
    // While the lists are still loading they count as empty, so the month appears at once, without
    // figures in its days.
    for (const Site& site : sitesValue.valueOr({})) siteNames.insert(site.id, site.name);
    const QList<WorkEntry> entries = entriesValue.valueOr({});
    QMap<int, int> dayMinutes;
    int rows = 0;
    int sum = 0;
    for (const WorkEntry& entry : entries) {
        // Here the entry's own date decides the month, unlike in monthSummaries(), where the month
        // of its site does.
        if (entry.date.year() != month_.year() || entry.date.month() != month_.month()) continue;
        const int minutes = entry.totalMinutes();
        // A day gets its key with the first entry, even one of 0 minutes. Having a key is what
        // later tells a day with entries from one without.
        dayMinutes[entry.date.day()] += minutes;
        ++rows;
        sum += minutes;
    }
    figures_->setText(entriesCount(l10n, rows) + u" · "_s + formatHoursMinutes(sum, l10n));

    const int days = month_.daysInMonth();
    // Qt counts Monday as 1, so this is the number of empty cells before day 1. A month of 31 days
    // that begins on a Wednesday has 2 of them and needs (2 + 31 + 6) / 7 = 5 weeks; cell 2 is
    // then day 1 and cell 32 is day 31.
    const int lead = month_.dayOfWeek() - 1;
    const int weeks = (lead + days + 6) / 7;
    for (int i = 0; i < gridCells; ++i) {
        DayCell* cell = cells_[i];
        const int day = i - lead + 1;
        // Weeks the month does not reach are hidden, while blank cells within its weeks stay
        // visible and keep their place in the row.
        cell->setVisible(i < weeks * 7);
        if (day < 1 || day > days) {
            cell->setBlank();
            continue;
        }
        const auto found = dayMinutes.constFind(day);
        cell->setDay(day, found == dayMinutes.constEnd() ? std::nullopt : std::optional<int>(*found),
                     currentMonth && day == today.day(), selected_ && selected_->day() == day);
    }

    if (!selected_) {
        dayPart_->hide();
        lineTargets_.clear();
        return;
    }
    dayHeading_->setText(weekdayName(l10n, *selected_) + u", "_s + formatShortDate(l10n, *selected_));
    // The targets are built again together with the lines: item i must always belong to line i.
    lineTargets_.clear();
    int index = 0;
    for (const WorkEntry& entry : entries) {
        if (entry.date != *selected_) continue;
        // A new line is made only when the day has more entries than any day shown before;
        // otherwise an earlier line is filled again.
        if (index == lineWidgets_.size()) {
            auto* line = new DayLine(dayPart_);
            // The line remembers its position, not its entry, and looks the target up when
            // clicked, because a later refresh may give the same line another entry.
            connect(line, &QAbstractButton::clicked, this, [this, index] {
                if (index >= lineTargets_.size()) return;
                // Copied, since the slots of the signal may cause a refresh that clears
                // lineTargets_ while the target is still in use.
                const LineTarget target = lineTargets_[index];
                Q_EMIT siteChosen(target.siteId, target.date.year(), target.date.month());
            });
            lines_->addWidget(line);
            lineWidgets_ << line;
        }
        QStringList workers;
        for (const WorkerShift& shift : entry.shifts) workers << shift.workerName;
        // An entry whose site is not in the list gets an empty name.
        lineWidgets_[index]->setValues(siteNames.value(entry.siteId), workers.join(u", "_s),
                                       formatHoursMinutes(entry.totalMinutes(), l10n));
        lineWidgets_[index]->show();
        lineTargets_.append({entry.siteId, entry.date});
        ++index;
    }
    // Spare lines from a busier day are hidden and kept for later use.
    for (int i = index; i < lineWidgets_.size(); ++i) lineWidgets_[i]->hide();
    dayPart_->show();
}

QCoro::Task<void> showMonthCalendar(state::ProviderContainer& container, QWidget* anchor, QDate month) {
    QPointer<ui::ModalSheet> sheet = new ui::ModalSheet(anchor, true);
    sheet->contentLayout()->setContentsMargins(16, 0, 16, 16);
    auto* calendar = new MonthCalendar(container, month, sheet->panel());
    sheet->contentLayout()->addWidget(calendar);
    auto* c = &container;
    // With the sheet as context object the connection ends when the sheet is destroyed. The
    // container is held by plain pointer and must outlive the sheet.
    QObject::connect(calendar, &MonthCalendar::siteChosen, sheet.data(),
                     [c, sheet](const QString& siteId, int year, int monthNumber) {
                         // The sheet is told to finish before the route changes, so it does not
                         // stay open over the site's page.
                         if (sheet) sheet->done(1);
                         c->read(goRouterProvider)
                             ->goNamed(u"site"_s, {{u"siteId"_s, siteId}},
                                       {{u"year"_s, QString::number(year)}, {u"month"_s, QString::number(monthNumber)}});
                     });
    sheet->open();
    // The task completes once the sheet has finished, whether a line was chosen or the sheet was
    // simply closed.
    co_await qCoro(sheet.data(), &ui::ModalSheet::finished);
}
