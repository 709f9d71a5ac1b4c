/*
 * Shows a month of appointments as a grid of day cells, with a panel below that lists the selected
 * day's appointments and adds new ones. A click on a cell travels through the grid's signal to the
 * screen, which stores the selection, hands the day to the panel and redraws the grid. Counts per
 * day and the day's list both arrive through provider listeners that are replaced when the month
 * or day changes. Saving and deleting go to the repository in coroutines and never touch the rows
 * directly; rows change only when a listener delivers a new list. Code that runs after a wait
 * checks a guarded pointer first, because the panel may have been destroyed meanwhile.
 */
#include "features/calendar/presentation/calendar_screen.h"

#include "async/task.h"
#include "core/l10n/providers.h"
#include "core/theme/app_theme.h"
#include "core/utils/date_format.h"
#include "core/utils/new_id.h"
#include "core/widgets/app_card.h"
#include "core/widgets/labelled_field.h"
#include "core/widgets/page_frame.h"
#include "core/widgets/page_header.h"
#include "core/widgets/pickers.h"
#include "features/calendar/data/providers.h"
#include "features/customers/presentation/customer_picker.h"
#include "features/sites/data/providers.h"
#include "log/developer_log.h"
#include "ui/buttons.h"
#include "ui/icons.h"
#include "ui/snack_bar.h"
#include "ui/text.h"
#include "ui/theme.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QValidator>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Capitalises the first letter of the text and of every sentence in it.
class SentenceCapitals final : public QValidator {
public:
    using QValidator::QValidator;
    // Rewrites the text in place and accepts it in every case, so it never blocks typing or the
    // Return key. Each replacement swaps one character for one, which keeps the length unchanged.
    // "call mason. order bricks" becomes "Call mason. Order bricks".
    State validate(QString& input, int&) const override {
        bool start = true;
        for (qsizetype i = 0; i < input.size(); ++i) {
            const QChar c = input.at(i);
            if (c.isLetter()) {
                if (start && c.isLower()) input[i] = c.toUpper();
                start = false;
            } else if (c == u'.' || c == u'!' || c == u'?') {
                // The flag stays up across the spaces that follow, so the next letter is raised
                // however many blanks lie between.
                start = true;
            } else if (!c.isSpace()) {
                // A digit or other sign counts as the beginning of the sentence: "3 windows" keeps
                // its small w.
                start = false;
            }
        }
        return Acceptable;
    }
};

// Rethrows the stored exception to reach its message. The pointer must not be null. Anything not
// derived from std::exception gives an empty string.
QString errorTextOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return {};
    }
}

}  // namespace

namespace calendar_screen_detail {

DayCell::DayCell(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(62);
    // Colours and fonts are read from the theme on every paint, so a repaint is all that a theme
    // change needs.
    ui::onThemeChanged(this, [this] { update(); });
}

// Stores the state of one cell and adjusts how it reacts to input. A cell is reused for another
// date each time the month changes, so every property is set in both directions.
void DayCell::set(std::optional<QDate> day, bool selected, bool today, int count) {
    day_ = day;
    // Without a day the flags and the count are forced to false and zero, so a blank cell can't
    // report the state of the date it held before.
    selected_ = day && selected;
    today_ = day && today;
    count_ = day ? count : 0;
    setEnabled(day.has_value());
    setCursor(day ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Tab reaches the days but a click doesn't take focus, so the focus tint in paintEvent isn't
    // left behind on a clicked cell.
    setFocusPolicy(day ? Qt::TabFocus : Qt::NoFocus);
    update();
}

void DayCell::paintEvent(QPaintEvent*) {
    if (!day_) return;
    const ui::ThemeData& t = ui::Theme::of();
    const ui::ColorScheme& s = t.colorScheme;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
    QPainterPath path;
    // The inset is half the pen width used below, 0.75 for the 1.5 outline of today and 0.5 for
    // the 1 wide outline, so the stroke stays inside the box instead of straddling its edge.
    const qreal inset = today_ && !selected_ ? 0.75 : 0.5;
    path.addRoundedRect(box.adjusted(inset, inset, -inset, -inset), 12, 12);
    // Selection wins over the today look: a selected cell is filled with the primary colour and
    // gets the thin outline even when it is today.
    const QColor fill = selected_ ? s.primary : (s.surfaceContainerLowest.isValid() ? s.surfaceContainerLowest : s.surface);
    p.fillPath(path, fill);
    if (!selected_ && (underMouse() || hasFocus())) p.fillPath(path, ui::withOpacity(s.onSurface, 0.05));
    p.setPen(today_ && !selected_ ? QPen(s.primary, 1.5) : QPen(s.outlineVariant, 1));
    p.drawPath(path);

    ui::TextStyle number = ui::roleStyle(t.textTheme, ui::TextRole::bodyMedium);
    number.weight = selected_ || today_ ? 700 : 500;
    const QFont numberFont = number.font();
    const QFontMetricsF nm(numberFont);
    const qreal badgeH = 14;
    const ui::TextStyle small = ui::roleStyle(t.textTheme, ui::TextRole::labelSmall);
    const QFont smallFont = small.font();
    const QFontMetricsF sm(smallFont);
    const qreal badgeTextH = std::max(badgeH, sm.height() + 2);
    // Space for a badge is reserved even when the count is zero, so numbers of days with and
    // without appointments sit at nearly the same height in a row.
    const qreal contentH = nm.height() + (count_ > 0 ? badgeTextH : badgeH);
    qreal y = box.center().y() - contentH / 2;
    p.setFont(numberFont);
    p.setPen(selected_ ? s.onPrimary : s.onSurface);
    p.drawText(QRectF(box.left(), y, box.width(), nm.height()), Qt::AlignCenter, QString::number(day_->day()));
    y += nm.height();
    if (count_ > 0) {
        const QString text = QString::number(count_);
        // Six units of padding on each side of the digits; the corner radius of half the height
        // below gives the pill its round ends.
        const qreal w = sm.horizontalAdvance(text) + 12;
        const QRectF badge(box.center().x() - w / 2, y, w, badgeTextH);
        QPainterPath pill;
        pill.addRoundedRect(badge, badge.height() / 2, badge.height() / 2);
        p.fillPath(pill, selected_ ? ui::withOpacity(s.onPrimary, 0.25) : ui::withOpacity(s.primary, 0.12));
        p.setFont(smallFont);
        p.setPen(selected_ ? s.onPrimary : s.primary);
        p.drawText(badge, Qt::AlignCenter, text);
    }
}

// Builds all 42 cells once, enough for the longest layout of a month. Later months only refill
// these cells and hide unneeded rows, so no widgets are created while browsing.
MonthGrid::MonthGrid(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* head = new QHBoxLayout;
    head->setSpacing(0);
    for (int i = 0; i < 7; ++i) {
        auto* label = new ui::Text({}, ui::TextRole::labelSmall, this);
        label->setColorRole(ui::ColorRole::onSurfaceVariant);
        label->setAlignment(Qt::AlignCenter);
        head->addWidget(label, 1);
        heading_ << label;
    }
    column->addLayout(head);
    column->addSpacing(6);
    for (int r = 0; r < 6; ++r) {
        auto* row = new QWidget(this);
        auto* cells = new QHBoxLayout(row);
        cells->setContentsMargins(0, 0, 0, 0);
        cells->setSpacing(0);
        for (int c = 0; c < 7; ++c) {
            auto* cell = new DayCell(row);
            cells->addWidget(cell, 1);
            connect(cell, &QAbstractButton::clicked, this, [this, cell] {
                // The day is read at the time of the click, since the same cell stands for
                // different dates as months change. Blank cells emit nothing.
                if (cell->day()) Q_EMIT daySelected(*cell->day());
            });
            cells_ << cell;
        }
        column->addWidget(row);
        rowWidgets_ << row;
    }
}

// Qt numbers weekdays from 1 for Monday to 7 for Sunday. Monday gives (1 + 6) % 7 = 0 blanks,
// Sunday (7 + 6) % 7 = 6. Any date in the month may be passed, as the first is derived here.
int MonthGrid::leadOf(QDate month) {
    const QDate first(month.year(), month.month(), 1);
    return (first.dayOfWeek() + 6) % 7;
}

// Rounds the blanks plus the days up to whole weeks. A 31-day month starting on Sunday gives (6 +
// 31 + 6) / 7 = 6 rows, a 28-day February starting on Monday (0 + 28 + 6) / 7 = 4.
int MonthGrid::rowsOf(QDate month) {
    const QDate first(month.year(), month.month(), 1);
    return (leadOf(first) + first.daysInMonth() + 6) / 7;
}

// Fills the grid for the month that contains the given date. The counts are keyed by day of the
// month, and a day without an entry counts as zero. A weekday list that is too short leaves the
// remaining headings empty.
void MonthGrid::set(QDate month, QDate selected, QDate today, const QMap<int, int>& counts,
                    const QStringList& weekdays) {
    for (int i = 0; i < heading_.size(); ++i) heading_[i]->setText(weekdays.value(i));
    const QDate first(month.year(), month.month(), 1);
    const int lead = leadOf(first);
    const int days = first.daysInMonth();
    rows_ = rowsOf(first);
    for (int r = 0; r < 6; ++r) {
        // Hidden rows take no space in the layout, so the card grows and shrinks with the month.
        rowWidgets_[r]->setVisible(r < rows_);
        for (int c = 0; c < 7; ++c) {
            // Turns a grid position into a day number, which falls outside 1 to days for blanks.
            // With two leading blanks, row 0 column 2 gives 0 + 2 - 2 + 1 = 1, and column 1 gives
            // 0.
            const int n = r * 7 + c - lead + 1;
            DayCell* cell = cells_[r * 7 + c];
            if (r < rows_ && n >= 1 && n <= days) {
                const QDate day(first.year(), first.month(), n);
                cell->set(day, day == selected, day == today, counts.value(n, 0));
            } else {
                // Clearing matters for hidden cells too: cellOf searches all 42 and would
                // otherwise find a date left from an earlier month.
                cell->set(std::nullopt, false, false, 0);
            }
        }
    }
}

DayCell* MonthGrid::cellOf(int dayOfMonth) const {
    for (DayCell* cell : cells_)
        if (cell->day() && cell->day()->day() == dayOfMonth) return cell;
    return nullptr;
}

// Returns an empty list until set has run, because the row count starts at zero.
QList<DayCell*> MonthGrid::cells() const { return cells_.mid(0, rows_ * 7); }

AppointmentRow::AppointmentRow(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 8);
    row->setSpacing(0);
    time_ = new ui::Text({}, ui::TextRole::bodyMedium, this);
    time_->setObjectName(u"appointmentTime"_s);
    time_->setFixedWidth(64);
    time_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    row->addWidget(time_, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    title_ = new ui::Text({}, ui::TextRole::bodyMedium, this);
    title_->setObjectName(u"appointmentTitle"_s);
    title_->setWordWrap(true);
    detail_ = new ui::Text({}, ui::TextRole::bodySmall, this);
    detail_->setObjectName(u"appointmentDetail"_s);
    detail_->setColorRole(ui::ColorRole::onSurfaceVariant);
    detail_->setWordWrap(true);
    texts->addWidget(title_);
    texts->addWidget(detail_);
    texts->addStretch(1);
    row->addLayout(texts, 1);
    delete_ = new QToolButton(this);
    delete_->setProperty("variant", u"icon"_s);
    delete_->setIcon(ui::symbolIcon(u"delete"_s, ui::ColorRole::error));
    delete_->setIconSize(QSize(18, 18));
    delete_->setFixedSize(36, 36);
    delete_->setCursor(Qt::PointingHandCursor);
    row->addWidget(delete_, 0, Qt::AlignTop);
    // Sends the appointment the row holds at the time of the click, which stays correct when the
    // panel reuses the row for another one.
    connect(delete_, &QToolButton::clicked, this, [this] { Q_EMIT deleteRequested(appointment_); });
    // The font is computed from the current text theme, so it has to be computed again after a
    // theme change. The call after this one sets it for the first time.
    ui::onThemeChanged(this, [this] {
        time_->setFont(MonoTextStyle::monoStrong(ui::Theme::of().textTheme).font());
    });
    time_->setFont(MonoTextStyle::monoStrong(ui::Theme::of().textTheme).font());
}

// Replaces everything the row shows, so that a reused row keeps nothing of its former appointment.
// A missing time appears as a dash. Customer and site are joined with a dot only when both exist,
// and the line is hidden when neither does.
void AppointmentRow::set(const Appointment& a) {
    appointment_ = a;
    time_->setText(a.timeOfDay.isEmpty() ? u"—"_s : a.timeOfDay);
    title_->setText(a.title);
    QStringList parts;
    if (!a.customerName.isEmpty()) parts << a.customerName;
    if (!a.siteName.isEmpty()) parts << a.siteName;
    detail_->setText(parts.join(u" · "_s));
    detail_->setVisible(!parts.isEmpty());
}

QString AppointmentRow::timeText() const { return time_->sourceText(); }
QString AppointmentRow::titleText() const { return title_->sourceText(); }
// Asks whether the line was hidden explicitly, not whether it is on screen, so the answer is also
// right while the panel itself isn't shown.
QString AppointmentRow::detailText() const { return detail_->isHidden() ? QString() : detail_->sourceText(); }

}  // namespace calendar_screen_detail

using namespace calendar_screen_detail;

// Builds the list and the entry form, then attaches the data. The time can only come from the
// picker because its field is read-only.
DayPanel::DayPanel(state::ProviderContainer& container, QDate day, QWidget* parent)
    : QWidget(parent), watcher_(container), day_(day) {
    setObjectName(u"dayPanel"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    card_ = new AppCard({.insets = {16, 16, 16, 16}, .radius = 16}, this);
    outer->addWidget(card_);
    QVBoxLayout* column = card_->contentLayout();
    column->setSpacing(0);

    heading_ = new ui::Text({}, ui::TextRole::titleMedium, card_);
    heading_->setObjectName(u"dayHeading"_s);
    column->addWidget(heading_);
    column->addSpacing(12);

    rowsBox_ = new QWidget(card_);
    rowsLayout_ = new QVBoxLayout(rowsBox_);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(0);
    column->addWidget(rowsBox_);
    empty_ = new ui::Text({}, ui::TextRole::bodySmall, card_);
    empty_->setObjectName(u"dayEmpty"_s);
    empty_->setColorRole(ui::ColorRole::onSurfaceVariant);
    empty_->setContentsMargins(0, 12, 0, 12);
    column->addWidget(empty_);

    auto* divider = new QWidget(card_);
    divider->setFixedHeight(24);
    auto* dividerLayout = new QVBoxLayout(divider);
    dividerLayout->setContentsMargins(0, 0, 0, 0);
    auto* line = new QFrame(divider);
    line->setFrameShape(QFrame::HLine);
    line->setObjectName(u"dayDivider"_s);
    dividerLayout->addWidget(line, 0, Qt::AlignVCenter);
    column->addWidget(divider);

    auto* entry = new QHBoxLayout;
    entry->setSpacing(12);
    auto* timeBox = new QVBoxLayout;
    timeBox->setSpacing(6);
    timeLabel_ = fieldCaption(card_);
    time_ = new QLineEdit(card_);
    time_->setObjectName(u"appointmentTimeField"_s);
    time_->setReadOnly(true);
    time_->setFixedWidth(112);
    time_->setCursor(Qt::PointingHandCursor);
    QAction* clock = time_->addAction(ui::symbolIcon(u"schedule"_s, ui::ColorRole::onSurfaceVariant),
                                      QLineEdit::TrailingPosition);
    connect(clock, &QAction::triggered, this, [this] { pickTime(); });
    // A read-only line edit has no click signal, so releases of the mouse on it are caught in
    // eventFilter.
    time_->installEventFilter(this);
    timeBox->addWidget(timeLabel_);
    timeBox->addWidget(time_);
    entry->addLayout(timeBox);
    auto* titleBox = new QVBoxLayout;
    titleBox->setSpacing(6);
    titleLabel_ = fieldCaption(card_);
    title_ = new QLineEdit(card_);
    title_->setObjectName(u"appointmentTitleField"_s);
    title_->setValidator(new SentenceCapitals(title_));
    titleBox->addWidget(titleLabel_);
    titleBox->addWidget(title_);
    entry->addLayout(titleBox, 1);
    add_ = ui::makeButton(ui::ButtonVariant::filled, {}, {}, 18, card_);
    add_->setObjectName(u"addAppointment"_s);
    entry->addWidget(add_, 0, Qt::AlignBottom);
    column->addLayout(entry);
    // Button and Return key start the same coroutine; an exception that escapes it is left to
    // spawn along with the given message.
    connect(add_, &QPushButton::clicked, this,
            [this] { async::spawn(add(), u"adding an appointment failed"_s, u"calendar"_s); });
    connect(title_, &QLineEdit::returnPressed, this,
            [this] { async::spawn(add(), u"adding an appointment failed"_s, u"calendar"_s); });

    column->addSpacing(4);
    more_ = ui::makeButton(ui::ButtonVariant::text, {}, u"expand_more"_s, 18, card_);
    more_->setObjectName(u"siteOrCustomer"_s);
    column->addWidget(more_, 0, Qt::AlignLeft);
    connect(more_, &QPushButton::clicked, this, [this] { setExpanded(!expanded_); });

    choosers_ = new QWidget(card_);
    auto* choosers = new QVBoxLayout(choosers_);
    choosers->setContentsMargins(0, 8, 0, 0);
    choosers->setSpacing(12);
    // Id and name are set and cleared together, so a saved appointment never pairs a customer's id
    // with another one's name.
    picker_ = new CustomerPicker(container, std::nullopt, [this](const std::optional<Customer>& customer) {
        customerId_ = customer ? std::optional<QString>(customer->id) : std::nullopt;
        customerName_ = customer ? customer->displayName() : QString();
    }, choosers_);
    choosers->addWidget(picker_);
    auto* siteBox = new QVBoxLayout;
    siteBox->setSpacing(6);
    siteLabel_ = fieldCaption(choosers_);
    site_ = new QComboBox(choosers_);
    site_->setObjectName(u"appointmentSite"_s);
    siteBox->addWidget(siteLabel_);
    siteBox->addWidget(site_);
    choosers->addLayout(siteBox);
    // The activated signal comes only from a choice by the user, so refilling the box in fillSites
    // doesn't pass through here. The first entry carries an empty id, which is stored as no site.
    connect(site_, &QComboBox::activated, this, [this](int index) {
        const QVariant id = site_->itemData(index);
        siteId_ = id.isValid() && !id.toString().isEmpty() ? std::optional<QString>(id.toString()) : std::nullopt;
    });
    choosers_->hide();
    column->addWidget(choosers_);

    // The watches come after all widgets are built because their callbacks write to the labels and
    // the site box. Without a value the site list is empty, and fillSites then drops the chosen
    // site.
    watcher_.watch(allSitesProvider, [this](const state::AsyncValue<QList<Site>>& value) {
        sites_ = value.valueOr({});
        fillSites();
    });
    watcher_.watch(appL10nProvider, [this](const AppL10n& l10n) { retext(l10n); });
    setDay(day);
}

// Points the panel at another day. The subscription for the new day takes the place of the old
// one, and the texts are set again because the heading contains the date. The form fields aren't
// touched.
void DayPanel::setDay(QDate day) {
    day_ = day;
    daySub_ = watcher_.container().listen(
        appointmentsOnProvider(day), [this](const QList<Appointment>& list) { render(list); }, true);
    retext(watcher_.read(appL10nProvider));
}

QString DayPanel::heading() const { return heading_->sourceText(); }
QList<DayPanel::Row*> DayPanel::rows() const { return rows_; }

// Brings the rows in line with the list: adds missing ones, drops surplus ones from the end, then
// rebinds all. Going from three appointments to one removes the last two rows and puts the
// remaining appointment in row 0, whichever it was before.
void DayPanel::render(const QList<Appointment>& appointments) {
    // Rows are reused by position.
    while (rows_.size() < appointments.size()) {
        auto* row = new AppointmentRow(rowsBox_);
        connect(row, &AppointmentRow::deleteRequested, this, [this](const Appointment& a) {
            // Passes the id by value into the coroutine, since the row and its appointment may be
            // rebound or gone before the deletion ends.
            async::spawn(remove(a.id), u"deleting an appointment failed"_s, u"calendar"_s);
        });
        rowsLayout_->addWidget(row);
        rows_ << row;
    }
    while (rows_.size() > appointments.size()) {
        AppointmentRow* row = rows_.takeLast();
        rowsLayout_->removeWidget(row);
        row->hide();
        // Destruction waits for the event loop, so a row whose own click led to this render isn't
        // destroyed while its signal is still being delivered.
        row->deleteLater();
    }
    for (int i = 0; i < appointments.size(); ++i) rows_[i]->set(appointments[i]);
    const AppL10n l10n = watcher_.read(appL10nProvider);
    for (AppointmentRow* row : rows_) {
        const QString name = l10n.pick(u"Löschen"_s, u"Delete"_s, u"Fshi"_s);
        row->deleteButton()->setToolTip(name);
        row->deleteButton()->setAccessibleName(name);
    }
    rowsBox_->setVisible(!appointments.isEmpty());
    empty_->setVisible(appointments.isEmpty());
}

void DayPanel::retext(const AppL10n& l) {
    heading_->setText(AppL10n::fill(u"{weekday}, {date}"_s,
                                    {{u"weekday"_s, weekdayName(l, day_)}, {u"date"_s, formatShortDate(l, day_)}}));
    empty_->setText(l.pick(u"Nichts an diesem Tag."_s, u"Nothing on this day."_s, u"Asgjë në këtë ditë."_s));
    const QString time = l.pick(u"Uhrzeit"_s, u"Time"_s, u"Ora"_s);
    timeLabel_->setText(time);
    time_->setAccessibleName(time);
    const QString what = l.pick(u"Was ist zu tun?"_s, u"What needs doing?"_s, u"Çfarë duhet bërë?"_s);
    titleLabel_->setText(what);
    title_->setAccessibleName(what);
    const QString add = l.pick(u"Hinzufügen"_s, u"Add"_s, u"Shto"_s);
    add_->setText(add);
    add_->setAccessibleName(add);
    const QString more = l.pick(u"Baustelle oder Kunde"_s, u"Site or customer"_s, u"Kantieri ose klienti"_s);
    more_->setText(more);
    more_->setAccessibleName(more);
    const QString site = l.pick(u"Baustelle"_s, u"Site"_s, u"Punishte"_s);
    siteLabel_->setText(site);
    site_->setAccessibleName(site);
    // The site box is rebuilt as well because its first entry is a translated text.
    fillSites();
}

// Rebuilds the box from the stored sites and finds the chosen one again by id, as positions may
// have shifted. With sites A and B and B chosen, the entries are no site, A, B, and the current
// index becomes 2. Index 0 therefore means either no choice or a choice not found.
void DayPanel::fillSites() {
    const AppL10n l = watcher_.read(appL10nProvider);
    // Clearing and refilling change the current index several times; the box stays silent during
    // these steps.
    const QSignalBlocker quiet(site_);
    site_->clear();
    site_->addItem(l.pick(u"Keine Baustelle"_s, u"No site"_s, u"Pa kantier"_s), QString());
    int current = 0;
    for (const Site& s : sites_) {
        site_->addItem(s.name, s.id);
        if (siteId_ && s.id == *siteId_) current = site_->count() - 1;
    }
    // A chosen site that left the list shows as no site and is dropped.
    if (current == 0) siteId_.reset();
    site_->setCurrentIndex(current);
}

void DayPanel::setExpanded(bool expanded) {
    expanded_ = expanded;
    choosers_->setVisible(expanded);
    ui::setButtonIcon(more_, expanded ? u"expand_less"_s : u"expand_more"_s, 18);
}

// Opens the picker on a left click in the time field and consumes the event, so the line edit
// doesn't handle that release. Everything else takes the normal path.
bool DayPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == time_ && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        pickTime();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void DayPanel::pickTime() {
    // The clock icon, the field and outside callers all come through here, and this check keeps a
    // second picker from opening over the first.
    if (picking_) return;
    async::spawn(askTime(), u"picking a time failed"_s, u"calendar"_s);
}

// Waits for the picker and writes the result as hours and minutes with leading zeros, such as
// 09:05. The picker starts at the current time, not at the one in the field. Cancelling leaves the
// field as it was.
QCoro::Task<void> DayPanel::askTime() {
    picking_ = true;
    QPointer<DayPanel> self = this;
    const AppL10n l10n = watcher_.read(appL10nProvider);
    std::optional<QTime> picked;
    try {
        auto picking = showTimePicker(this, l10n, QTime::currentTime());
        picked = co_await std::move(picking);
    } catch (...) {
        // The flag has to be lowered on failure too, or pickTime would refuse every later request.
        // The exception then goes on to spawn.
        if (self) picking_ = false;
        throw;
    }
    if (!self) co_return;
    picking_ = false;
    if (picked) time_->setText(picked->toString(u"HH:mm"_s));
}

// Saves the form as a new appointment for the shown day; a title of blanks alone does nothing. On
// success the form is emptied, on failure the input stays for another try and a message appears.
// The new row isn't added here but comes through render.
QCoro::Task<void> DayPanel::add() {
    if (title_->text().trimmed().isEmpty()) co_return;
    busy_ = true;
    add_->setEnabled(false);
    QPointer<DayPanel> self = this;
    // Everything is copied before the wait, so switching to another day or typing during the save
    // doesn't change what is stored. The appointment belongs to the day shown when it was
    // submitted.
    const Appointment appointment{.id = newId(),
                                  .day = day_,
                                  .timeOfDay = time_->text().trimmed(),
                                  .title = title_->text().trimmed(),
                                  .note = {},
                                  .siteId = siteId_,
                                  .siteName = {},
                                  .customerId = customerId_,
                                  .customerName = customerId_ ? customerName_ : QString()};
    const auto repo = watcher_.read(calendarRepositoryProvider);
    // The failure is carried out of the handler so that logging, the check for a live panel and
    // the form update follow one path for both outcomes.
    std::exception_ptr failure;
    try {
        auto saving = repo->save(appointment);
        co_await std::move(saving);
    } catch (...) {
        failure = std::current_exception();
    }
    // Logged before the check below, so a failure is recorded even when the panel has been closed.
    if (failure) devlog::write(u"saving an appointment failed"_s, u"calendar"_s, failure);
    if (!self) co_return;
    if (!failure) {
        time_->clear();
        title_->clear();
        // The choice must be cleared before fillSites runs, since that method restores the entry
        // whose id is stored here.
        siteId_.reset();
        customerId_.reset();
        customerName_.clear();
        picker_->setSelectedId(std::nullopt);
        picker_->edit()->clear();
        fillSites();
        setExpanded(false);
    } else {
        const AppL10n l10n = watcher_.read(appL10nProvider);
        ui::hideSnackBars(this);
        ui::showSnackBar(this, l10n.somethingWentWrong() + u" — "_s + errorTextOf(failure));
    }
    busy_ = false;
    add_->setEnabled(true);
}

// Deletes by id and stays silent on success; the row goes away when the day's listener delivers
// the shorter list. A failure is logged in any case, but shown only while the panel still exists.
QCoro::Task<void> DayPanel::remove(QString id) {
    QPointer<DayPanel> self = this;
    const auto repo = watcher_.read(calendarRepositoryProvider);
    std::exception_ptr failure;
    try {
        auto removing = repo->remove(id);
        co_await std::move(removing);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return;
    devlog::write(u"deleting an appointment failed"_s, u"calendar"_s, failure);
    if (!self) co_return;
    ui::hideSnackBars(this);
    ui::showSnackBar(this, watcher_.read(appL10nProvider).somethingWentWrong());
}

CalendarScreen::CalendarScreen(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), watcher_(container) {
    setObjectName(u"calendarScreen"_s);
    ui::markSurface(this);
    setAutoFillBackground(true);
    const QDate today = QDate::currentDate();
    // Always the first of a month. Stepping from a 31st would be cut to the length of shorter
    // months, while day 1 exists in each.
    month_ = QDate(today.year(), today.month(), 1);
    selected_ = today;

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = makeVerticalScroll(this);
    outer->addWidget(scroll);

    auto* column = new QWidget;
    auto* list = new QVBoxLayout(column);
    list->setContentsMargins(0, 0, 0, 24);
    list->setSpacing(0);
    title_ = new ui::Text({}, ui::TextRole::headlineSmall);
    title_->setWordWrap(true);
    subtitle_ = new ui::Text({}, ui::TextRole::bodySmall);
    subtitle_->setColorRole(ui::ColorRole::onSurfaceVariant);
    subtitle_->setWordWrap(true);
    header_ = new PageHeader({.title = title_, .subtitle = subtitle_}, column);
    list->addWidget(header_);
    list->addSpacing(16);

    auto* monthCard = new AppCard({.insets = {16, 16, 16, 16}, .radius = 16}, column);
    auto* bar = new QHBoxLayout;
    previous_ = ui::makeIconButton(u"chevron_left"_s, {}, monthCard);
    previous_->setObjectName(u"previousMonth"_s);
    next_ = ui::makeIconButton(u"chevron_right"_s, {}, monthCard);
    next_->setObjectName(u"nextMonth"_s);
    monthLabel_ = new ui::Text({}, ui::TextRole::titleLarge, monthCard);
    monthLabel_->setObjectName(u"monthLabel"_s);
    monthLabel_->setAlignment(Qt::AlignCenter);
    bar->addWidget(previous_);
    bar->addWidget(monthLabel_, 1);
    bar->addWidget(next_);
    monthCard->contentLayout()->addLayout(bar);
    monthCard->contentLayout()->addSpacing(8);
    grid_ = new MonthGrid(monthCard);
    monthCard->contentLayout()->addWidget(grid_);
    list->addWidget(monthCard);
    list->addSpacing(16);
    // The panel takes the selected day at construction, so the selection has to be set before this
    // point.
    panel_ = new DayPanel(container, selected_, column);
    list->addWidget(panel_);
    list->addStretch(1);
    scroll->setWidget(new ModulePanel({.body = column, .maxWidth = 1000}));

    connect(previous_, &QToolButton::clicked, this, [this] { stepMonth(-1); });
    connect(next_, &QToolButton::clicked, this, [this] { stepMonth(1); });
    connect(grid_, &MonthGrid::daySelected, this, [this](QDate day) { select(day); });

    // Comes after the grid and labels exist, because retext writes to them and redraws the grid.
    watcher_.watch(appL10nProvider, [this](const AppL10n& l10n) { retext(l10n); });
    watchCounts();
}

// Moves the shown month and leaves the selected day and its panel alone. The month changes first
// because the subscription and the label are both derived from it. January minus one gives
// December of the previous year.
void CalendarScreen::stepMonth(int delta) {
    month_ = month_.addMonths(delta);
    watchCounts();
    retext(watcher_.read(appL10nProvider));
}

// Doesn't move the shown month: a day outside it appears in the panel but has no highlighted cell
// until that month is reached.
void CalendarScreen::select(QDate day) {
    selected_ = day;
    panel_->setDay(day);
    renderGrid();
}

QString CalendarScreen::monthLabel() const { return monthLabel_->sourceText(); }

// Subscribes to the counts of the shown month, keyed by year and month, in place of the former
// subscription. Each delivery replaces the whole map and redraws the grid.
void CalendarScreen::watchCounts() {
    countsSub_ = watcher_.container().listen(
        appointmentCountsProvider(std::pair{month_.year(), month_.month()}),
        [this](const QMap<int, int>& counts) {
            counts_ = counts;
            renderGrid();
        },
        true);
}

void CalendarScreen::renderGrid() {
    // Today is read afresh on each redraw, so after midnight the mark moves with the next redraw
    // and not by itself.
    grid_->set(month_, selected_, QDate::currentDate(), counts_, weekdayInitials(watcher_.read(appL10nProvider)));
}

void CalendarScreen::retext(const AppL10n& l) {
    title_->setText(l.pick(u"Kalender"_s, u"Calendar"_s, u"Kalendari"_s));
    subtitle_->setText(l.pick(u"Termine und was zu tun ist."_s, u"Appointments and what has to be done."_s,
                              u"Takimet dhe çfarë duhet bërë."_s));
    monthLabel_->setText(monthYearLabel(l, month_.year(), month_.month()));
    const QString previous = l.pick(u"Vorheriger Monat"_s, u"Previous month"_s, u"Muaji i kaluar"_s);
    previous_->setToolTip(previous);
    previous_->setAccessibleName(previous);
    const QString next = l.pick(u"Nächster Monat"_s, u"Next month"_s, u"Muaji tjetër"_s);
    next_->setToolTip(next);
    next_->setAccessibleName(next);
    // The weekday initials depend on the language and the cells on the month, so both callers of
    // this method need the grid redrawn.
    renderGrid();
}
