/*
 * Shows and edits the report schedule in a card that displays a progress bar, a retry button or
 * the form. The constructor builds the widgets without texts, fills in defaults and starts load();
 * retext() supplies the words whenever the language changes. The widgets themselves hold the
 * edited values: showSchedule() writes them, edited() reads them back, and save() sends that
 * reading after validate() accepts it. load() and save() wait on the repository and may outlive
 * the card, so both check a guarded pointer before they touch a member again. Both report their
 * state through flags that refreshState() turns into visibility and enabled states.
 */
#include "features/reports/presentation/report_schedule_section.h"

#include "async/task.h"
#include "core/l10n/providers.h"
#include "core/widgets/app_card.h"
#include "features/auth/data/providers.h"
#include "features/company/data/providers.h"
#include "features/reports/data/providers.h"
#include "ui/buttons.h"
#include "ui/controls.h"
#include "ui/progress.h"
#include "ui/snack_bar.h"
#include "ui/text.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A switch with its title and an optional subtitle; the whole row toggles.
QWidget* switchRow(ui::Switch* sw, ui::Text* title, ui::Text* subtitle, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 4, 0, 4);
    h->setSpacing(16);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(title);
    title->setWordWrap(true);
    if (subtitle) {
        subtitle->setColorRole(ui::ColorRole::onSurfaceVariant);
        subtitle->setWordWrap(true);
        texts->addWidget(subtitle);
    }
    // The callers make the title and subtitle without a parent. Adding this layout to the row's
    // layout gives them the row as parent, which then owns them.
    h->addLayout(texts, 1);
    h->addWidget(sw, 0, Qt::AlignVCenter);
    return row;
}

// A label above its field.
QWidget* labelled(ui::Text* label, QWidget* field, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(6);
    label->setColorRole(ui::ColorRole::onSurfaceVariant);
    // Adding the label and the field makes the box their parent, so hiding the box hides both; the
    // weekday choice relies on that.
    v->addWidget(label);
    v->addWidget(field);
    return box;
}

// Marks a field through a dynamic property that a style sheet can select on. Changing the property
// does not restyle a widget by itself, so the style is taken off and put on again. The early
// return spares that work on each keystroke; a field that was never marked reads as false.
void setError(QWidget* field, bool error) {
    if (field->property("error").toBool() == error) return;
    field->setProperty("error", error);
    field->style()->unpolish(field);
    field->style()->polish(field);
}

// The entry whose data equals `value` (the nearest one is stored already).
void selectValue(QComboBox* box, int value) {
    // findData() gives -1 when no entry carries the value; the current choice then stays as it is.
    const int index = box->findData(value);
    if (index >= 0) box->setCurrentIndex(index);
}

}  // namespace

ReportScheduleSection::ReportScheduleSection(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), watcher_(container) {
    setObjectName(u"reportScheduleSection"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    outer->addWidget(new AppCard({.child = content, .insets = {16, 16, 16, 16}, .radius = 16}, this));

    title_ = new ui::Text({}, ui::TextRole::titleMedium, content);
    title_->setWordWrap(true);
    description_ = new ui::Text({}, ui::TextRole::bodySmall, content);
    description_->setColorRole(ui::ColorRole::onSurfaceVariant);
    description_->setWordWrap(true);
    auto* head = new QVBoxLayout;
    head->setSpacing(4);
    head->addWidget(title_);
    head->addWidget(description_);
    col->addLayout(head);

    progress_ = new ui::LinearProgress(content);
    col->addWidget(progress_);
    retry_ = ui::makeButton(ui::ButtonVariant::text, {}, u"refresh"_s, 18, content);
    col->addWidget(retry_, 0, Qt::AlignLeft);
    connect(retry_, &QPushButton::clicked, this, [this] { async::spawn(load(), u"loading failed"_s, u"reports"_s); });

    form_ = new QWidget(content);
    auto* form = new QVBoxLayout(form_);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(12);
    col->addWidget(form_);

    enabled_ = new ui::Switch(form_);
    enabledLabel_ = new ui::Text({}, ui::TextRole::bodyLarge);
    form->addWidget(switchRow(enabled_, enabledLabel_, nullptr, form_));

    recipient_ = new QLineEdit(form_);
    recipient_->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    recipientLabel_ = new ui::Text({}, ui::TextRole::labelLarge);
    auto* recipientBox = labelled(recipientLabel_, recipient_, form_);
    recipientError_ = new ui::Text({}, ui::TextRole::bodySmall, recipientBox);
    recipientError_->setColorRole(ui::ColorRole::error);
    recipientError_->hide();
    // The message joins the same column as the label and the field, so it appears right below the
    // field.
    recipientBox->layout()->addWidget(recipientError_);
    form->addWidget(recipientBox);

    day_ = new QComboBox(form_);
    // Each entry carries its number as data, and the code reads and selects by that data, not by
    // position: day 5 sits at index 4.
    for (int d = ReportSchedule::firstDay; d <= ReportSchedule::lastDay; ++d) day_->addItem(u"%1."_s.arg(d), d);
    hour_ = new QComboBox(form_);
    // The hour is padded to two digits for display only: 8 shows as "08:00" while its data stays
    // 8.
    for (int h = ReportSchedule::firstHour; h <= ReportSchedule::lastHour; ++h)
        hour_->addItem(u"%1:00"_s.arg(h, 2, 10, QChar(u'0')), h);
    dayLabel_ = new ui::Text({}, ui::TextRole::labelLarge);
    hourLabel_ = new ui::Text({}, ui::TextRole::labelLarge);
    auto* when = new QHBoxLayout;
    when->setSpacing(12);
    when->addWidget(labelled(dayLabel_, day_, form_), 1);
    when->addWidget(labelled(hourLabel_, hour_, form_), 1);
    form->addLayout(when);

    hint_ = new ui::Text({}, ui::TextRole::bodySmall, form_);
    hint_->setColorRole(ui::ColorRole::onSurfaceVariant);
    hint_->setWordWrap(true);
    form->addWidget(hint_);

    weeklyPart_ = new QWidget(form_);
    auto* weekly = new QVBoxLayout(weeklyPart_);
    weekly->setContentsMargins(0, 0, 0, 0);
    weekly->setSpacing(12);
    auto* divider = new QFrame(weeklyPart_);
    divider->setFrameShape(QFrame::HLine);
    weekly->addWidget(divider);
    weekly_ = new ui::Switch(weeklyPart_);
    weeklyLabel_ = new ui::Text({}, ui::TextRole::bodyLarge);
    weeklySubtitle_ = new ui::Text({}, ui::TextRole::bodySmall);
    weekly->addWidget(switchRow(weekly_, weeklyLabel_, weeklySubtitle_, weeklyPart_));
    weekday_ = new QComboBox(weeklyPart_);
    // The names depend on the language, so the entries start without text and retext() fills them
    // in from the day numbers stored here.
    for (int d = ReportSchedule::firstWeekday; d <= ReportSchedule::lastWeekday; ++d) weekday_->addItem({}, d);
    weekdayLabel_ = new ui::Text({}, ui::TextRole::labelLarge);
    weekdayBox_ = labelled(weekdayLabel_, weekday_, weeklyPart_);
    weekly->addWidget(weekdayBox_);
    foremen_ = new ui::Switch(weeklyPart_);
    foremenLabel_ = new ui::Text({}, ui::TextRole::bodyLarge);
    foremenSubtitle_ = new ui::Text({}, ui::TextRole::bodySmall);
    weekly->addWidget(switchRow(foremen_, foremenLabel_, foremenSubtitle_, weeklyPart_));
    form->addWidget(weeklyPart_);

    save_ = ui::makeButton(ui::ButtonVariant::filled, {}, u"save"_s, 18, form_);
    form->addWidget(save_, 0, Qt::AlignRight);
    connect(save_, &QPushButton::clicked, this, [this] { async::spawn(save(), u"saving failed"_s, u"reports"_s); });

    // Errors stay quiet until Save has been pressed once since the last load. From then on each
    // change of the address or of a sending switch checks again, so the mark disappears as soon as
    // the input is acceptable.
    auto revalidate = [this] {
        if (showError_) validate();
    };
    connect(enabled_, &QAbstractButton::toggled, this, revalidate);
    connect(recipient_, &QLineEdit::textChanged, this, revalidate);
    connect(weekly_, &QAbstractButton::toggled, this, [this, revalidate] {
        weekdayBox_->setVisible(weekly_->isChecked());
        revalidate();
    });
    // The hint names the chosen day and hour, so it has to be rewritten when either changes.
    connect(day_, &QComboBox::currentIndexChanged, this, [this] { refreshHint(); });
    connect(hour_, &QComboBox::currentIndexChanged, this, [this] { refreshHint(); });

    // All widgets must exist by now: this writes to them, and the handlers connected above may run
    // while it does.
    showSchedule(ReportSchedule{});
    watcher_.watch(appL10nProvider, [this](const AppL10n& l10n) { retext(l10n); });
    refreshState();
    async::spawn(load(), u"loading failed"_s, u"reports"_s);
    // When the firm's profile starts again (a firm switch) the schedule shown
    // may be another firm's: it is loaded again for the firm now in view.
    watcher_.watch(companyStreamProvider, [this](const state::AsyncValue<Company>& value) {
        // A reload is due only when loading follows a settled value or error. With loading, value,
        // loading, loading, the first starts nothing because the constructor has already begun a
        // load, the third reloads and clears the flag, and the fourth does nothing.
        if (!value.isLoading()) {
            profileSettled_ = true;
        } else if (std::exchange(profileSettled_, false)) {
            async::spawn(load(), u"loading failed"_s, u"reports"_s);
        }
    });
}

// Reads the weekly controls even when their part is hidden. Users of the result must therefore
// pair it with weeklySupported_, as validate() and save() do.
ReportSchedule ReportScheduleSection::edited() const {
    ReportSchedule s;
    s.enabled = enabled_->isChecked();
    s.sendDay = day_->currentData().toInt();
    s.sendHour = hour_->currentData().toInt();
    s.recipient = recipient_->text();
    s.weeklyEnabled = weekly_->isChecked();
    s.weeklyDay = weekday_->currentData().toInt();
    s.toForemen = foremen_->isChecked();
    return s;
}

// Writes a schedule into the form. The setters can emit the same signals as a user's edits, so
// load() clears showError_ before it calls this.
void ReportScheduleSection::showSchedule(const ReportSchedule& s) {
    enabled_->setChecked(s.enabled);
    selectValue(day_, s.sendDay);
    selectValue(hour_, s.sendHour);
    recipient_->setText(s.recipient);
    weekly_->setChecked(s.weeklyEnabled);
    selectValue(weekday_, s.weeklyDay);
    foremen_->setChecked(s.toForemen);
    // Set directly because toggled fires only on a change: a switch that is off and stays off
    // would leave the weekday box showing.
    weekdayBox_->setVisible(s.weeklyEnabled);
    // Needed for the same reason: choosing the entry that is already current emits no signal, and
    // the hint would stay empty at the start.
    refreshHint();
}

// Starts over from clean flags and default values, then applies what the repository returns. Edits
// not yet saved are lost, which is intended when the firm changes. A failure leaves the form
// hidden and offers the retry button.
QCoro::Task<void> ReportScheduleSection::load() {
    QPointer<ReportScheduleSection> self = this;
    // Each load remembers its number. If load 1 is still waiting when load 2 starts, loads_ is 2;
    // load 1 then finds 1 != 2 and leaves without touching the flags, so the progress bar stays
    // until load 2 ends.
    const int round = ++loads_;
    loading_ = true;
    loadFailed_ = false;
    showError_ = false;
    refreshState();
    const auto user = watcher_.read(currentUserProvider);
    ReportSchedule initial;
    // The signed-in user's own address is the suggestion for a firm that has no stored schedule.
    initial.recipient = user ? user->email : QString();
    showSchedule(initial);
    // The local pointer keeps this repository alive through the wait, even if the provider moves
    // on to another one.
    auto repo = watcher_.read(reportScheduleRepositoryProvider);
    bool failed = false;
    LoadedReportSchedule loaded;
    try {
        loaded = co_await repo->load();
    } catch (...) {
        failed = true;
    }
    // A later load (the firm changed meanwhile) has the last word.
    if (!self || round != loads_) co_return;
    if (failed) {
        loadFailed_ = true;
    } else {
        // save() needs both values, and they must come from the same answer as the schedule shown.
        companyId_ = loaded.companyId;
        weeklySupported_ = loaded.weeklySupported;
        // Without a stored row the form keeps the values set before the wait: both mails off, day
        // 1, 08:00 and the user's address.
        if (loaded.schedule) showSchedule(*loaded.schedule);
    }
    loading_ = false;
    refreshState();
}

// A recipient is required only if some mail would go out. With both switches off, an empty address
// passes, and so does a weekly switch left on where the server lacks the weekly columns. The
// result is also shown at the field, so calling this changes the display.
bool ReportScheduleSection::validate() {
    const bool ok = !edited().sends(weeklySupported_) || isRecipientAddress(recipient_->text());
    setError(recipient_, !ok);
    recipientError_->setVisible(!ok);
    return ok;
}

QCoro::Task<void> ReportScheduleSection::save() {
    // Lets one save run at a time; a second call ends here without a message.
    if (saving_) co_return;
    // Set before the check, so that after a refused save the handlers check again as the user
    // corrects the input.
    showError_ = true;
    if (!validate()) co_return;
    QPointer<ReportScheduleSection> self = this;
    saving_ = true;
    refreshState();
    // Read once before the wait, so the request carries the values that were just checked.
    const ReportSchedule schedule = edited();
    const QString language = watcher_.read(appL10nProvider).localeName();
    auto repo = watcher_.read(reportScheduleRepositoryProvider);
    bool failed = false;
    try {
        // The arguments are passed by value: a load that ends during the wait and replaces
        // companyId_ does not redirect this save to another firm.
        co_await repo->save(companyId_, schedule, weeklySupported_, language);
    } catch (...) {
        failed = true;
    }
    // The card may have been closed during the wait; nothing of it may be used then, not even for
    // the message.
    if (!self) co_return;
    // Read again because the language may have changed during the wait.
    const AppL10n l10n = watcher_.read(appL10nProvider);
    ui::showSnackBar(this, failed ? l10n.pick(u"Etwas ist schiefgelaufen"_s, u"Something went wrong"_s,
                                              u"Diçka shkoi keq"_s)
                                  : l10n.pick(u"Versandplan gespeichert."_s, u"Report schedule saved."_s,
                                              u"Orari i raporteve u ruajt."_s));
    // Cleared after a failure as well, so the controls work again and the user can retry with the
    // values still in the form.
    saving_ = false;
    refreshState();
}

// Shows exactly one of progress bar, retry button and form; loading wins over an earlier failure.
// Whoever changes one of the flags has to call this afterwards, since nothing watches them.
void ReportScheduleSection::refreshState() {
    progress_->setVisible(loading_);
    retry_->setVisible(!loading_ && loadFailed_);
    form_->setVisible(!loading_ && !loadFailed_);
    weeklyPart_->setVisible(weeklySupported_);
    // Locked while a save runs, so the form cannot drift from the values being stored.
    for (QWidget* w : std::initializer_list<QWidget*>{enabled_, recipient_, day_, hour_, weekly_, weekday_, foremen_,
                                                       save_})
        w->setEnabled(!saving_);
}

// Fills the chosen day and hour into the sentence of the current language. Day 5 and hour 8 give
// "day 5" and "08:00".
void ReportScheduleSection::refreshHint() {
    const AppL10n l10n = watcher_.read(appL10nProvider);
    const QString day = QString::number(day_->currentData().toInt());
    const QString hour = u"%1"_s.arg(hour_->currentData().toInt(), 2, 10, QChar(u'0'));
    hint_->setText(AppL10n::fill(
        l10n.pick(u"Zeitzone: Wien. Versand am {day}. jedes Monats, ab {hour}:00 Uhr. Ist der Termin bereits "
                  u"vorbei, folgt der erste Versand beim nächsten stündlichen Lauf."_s,
                  u"Vienna time. Sent on day {day} each month, from {hour}:00. If the date has passed, the first "
                  u"report is sent on the next hourly run."_s,
                  u"Ora e Vjenës. Dërgohet më {day} të çdo muaji, nga ora {hour}:00. Nëse data ka kaluar, raporti "
                  u"dërgohet në ekzekutimin e ardhshëm orar."_s),
        {{u"day", day}, {u"hour", hour}}));
}

void ReportScheduleSection::retext(const AppL10n& l10n) {
    title_->setText(l10n.pick(u"Monatliche Mitarbeiterrapporte"_s, u"Monthly employee reports"_s,
                              u"Raportet mujore të punonjësve"_s));
    description_->setText(l10n.pick(
        u"Eine E-Mail für den Vormonat: Stunden je Mitarbeiter und Baustelle, Arbeitszeiten, Pausen und "
        u"Tätigkeiten. Als Übersicht und CSV-Anhang."_s,
        u"One email for the previous month: hours by employee and site, work times, breaks and notes. Includes a "
        u"summary and CSV attachment."_s,
        u"Një email për muajin e kaluar: orët sipas punonjësit dhe kantierit, oraret, pushimet dhe shënimet. Me "
        u"përmbledhje dhe skedar CSV."_s));
    retry_->setText(l10n.pick(u"Versandplan erneut laden"_s, u"Retry loading schedule"_s, u"Ringarko orarin"_s));
    enabledLabel_->setText(l10n.pick(u"Automatisch senden"_s, u"Send automatically"_s, u"Dërgo automatikisht"_s));
    recipientLabel_->setText(l10n.pick(u"Empfänger-E-Mail"_s, u"Recipient email"_s, u"Emaili i marrësit"_s));
    recipientError_->setText(l10n.pick(u"Pflichtfeld"_s, u"Required"_s, u"E detyrueshme"_s));
    dayLabel_->setText(l10n.pick(u"Tag im Monat"_s, u"Day of month"_s, u"Dita e muajit"_s));
    hourLabel_->setText(l10n.pick(u"Uhrzeit"_s, u"Time"_s, u"Ora"_s));
    weeklyLabel_->setText(l10n.pick(u"Auch wöchentlich senden"_s, u"Also send weekly"_s, u"Dërgo edhe çdo javë"_s));
    weeklySubtitle_->setText(l10n.pick(u"Die vergangene Woche, Montag bis Sonntag."_s,
                                       u"The past week, Monday to Sunday."_s,
                                       u"Java e kaluar, nga e hëna në të diel."_s));
    weekdayLabel_->setText(l10n.pick(u"Wochentag"_s, u"Weekday"_s, u"Dita e javës"_s));
    const QLocale locale = l10n.locale();
    // The first entry holds 1, which QLocale::dayName() reads as Monday. Changing only the text
    // leaves the data and the current choice alone.
    for (int i = 0; i < weekday_->count(); ++i)
        weekday_->setItemText(i, locale.dayName(weekday_->itemData(i).toInt(), QLocale::LongFormat));
    foremenLabel_->setText(
        l10n.pick(u"Auch an alle Vorarbeiter"_s, u"Also to every foreman"_s, u"Edhe te të gjithë kryepunëtorët"_s));
    foremenSubtitle_->setText(l10n.pick(u"Jeder aktive Vorarbeiter der Firma erhält eine Kopie."_s,
                                        u"Every active foreman of the firm gets a copy."_s,
                                        u"Çdo kryepunëtor aktiv i firmës merr një kopje."_s));
    save_->setText(l10n.pick(u"Speichern"_s, u"Save"_s, u"Ruaj"_s));
    // The accessible names are copied from the visible texts, so this part must come after those
    // have been set.
    for (QPushButton* b : {retry_, save_}) b->setAccessibleName(b->text());
    enabled_->setAccessibleName(enabledLabel_->text());
    weekly_->setAccessibleName(weeklyLabel_->text());
    foremen_->setAccessibleName(foremenLabel_->text());
    recipient_->setAccessibleName(recipientLabel_->text());
    day_->setAccessibleName(dayLabel_->text());
    hour_->setAccessibleName(hourLabel_->text());
    weekday_->setAccessibleName(weekdayLabel_->text());
    // The hint is a translated sentence too, with values filled in, so it is built again.
    refreshHint();
}
