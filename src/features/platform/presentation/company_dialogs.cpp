/*
 * Asks for a firm's name before deleting it, and shows one firm's figures, people and sites in a
 * second dialog. The delete dialog compares the typed text with the firm on each edit, runs the
 * deletion itself, and ends with result 1 on success, which confirmDeleteCompany() turns into
 * true. The detail dialog watches a provider keyed by the firm's id; display() picks the spinner,
 * a message or a body that showBody() builds from scratch. Both dialogs measure themselves again
 * after their content changes. The two free coroutines at the end of each half open a dialog, wait
 * for it and then release it.
 */
#include "features/platform/presentation/company_dialogs.h"

#include "async/task.h"
#include "core/l10n/providers.h"
#include "core/theme/app_theme.h"
#include "core/utils/date_format.h"
#include "core/utils/duration_format.h"
#include "core/widgets/app_pill.h"
#include "core/widgets/error_view.h"
#include "features/platform/data/providers.h"
#include "ui/buttons.h"
#include "ui/flow_layout.h"
#include "ui/progress.h"
#include "ui/text.h"
#include "ui/theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Sizes a dialog `width` wide and as high as its content needs at that
// width, within 16 px of its window's edges, and centres it again over the
// window once it shows: wrapped texts, an error line or a loaded body change
// the height after the dialog opened.
void fitToContent(QDialog* dialog, int width) {
    // Without a parent there is no window to measure against: the height is then not capped and
    // the dialog is not moved.
    QWidget* host = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    // Styles and fonts must be applied before the layout is measured, or the height would be that
    // of the unstyled texts.
    dialog->ensurePolished();
    QLayout* layout = dialog->layout();
    layout->activate();
    // Wrapped labels make the height depend on the width, which a plain size hint does not take
    // into account, so the layout is asked for the height at exactly this width.
    int height = layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : layout->totalSizeHint().height();
    // 32 is the 16 px margin at both edges: in a window 700 px high the dialog gets at most 668
    // px.
    if (host) height = std::min(height, host->height() - 32);
    dialog->resize(width, height);
    // Before the dialog is visible only its size is set. Once it shows, the window's centre is
    // mapped to screen coordinates and half the dialog's new size is taken off, so it grows or
    // shrinks evenly around that point.
    if (host && dialog->isVisible()) {
        const QPoint centre = host->mapToGlobal(host->rect().center());
        dialog->move(centre - QPoint(dialog->width() / 2, dialog->height() / 2));
    }
}

// The dialog's width on a window of `host`'s size: `wanted`, or less to keep
// 16 px from the window's edges.
int dialogWidth(QWidget* parent, int wanted) {
    if (!parent) return wanted;
    // The lower bound of 280 wins over the margin. With 560 wanted, a window 500 px wide gives
    // 468, while one 250 px wide gives 280 rather than 218.
    return std::max(280, std::min(wanted, parent->window()->width() - 32));
}

// A scrolling list that asks for the height of its whole content (its
// dialog caps it).
class ContentScroll final : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    // Must be called again whenever the content changes. updateGeometry() tells the surrounding
    // layout that the hint is new; otherwise it could go on using the cached one.
    void setPreferredHeight(int height) {
        preferred_ = height;
        updateGeometry();
    }
    // QScrollArea limits the height of its own hint, so a long list would ask for too little room;
    // only the width is taken from it.
    QSize sizeHint() const override { return {QScrollArea::sizeHint().width(), preferred_}; }

private:
    // Stays 0 until the content has been built and measured.
    int preferred_ = 0;
};

// Drops empty parts before joining, so that no separator is left dangling: {"Bern", "", "Roofing"}
// becomes "Bern · Roofing", and a list of nothing but empty parts gives an empty string.
QString joinPresent(const QStringList& parts) {
    QStringList kept;
    for (const QString& p : parts)
        if (!p.isEmpty()) kept << p;
    return kept.join(u" · "_s);
}

}  // namespace

// ------------------------------------------------------------ delete dialog

DeleteCompanyDialog::DeleteCompanyDialog(QWidget* parent, state::ProviderContainer& container, PlatformCompany firm)
    : ui::AppDialog(parent), container_(container), firm_(std::move(firm)) {
    setObjectName(u"deleteCompanyDialog"_s);
    // Read once, not watched: the texts keep the language that was set when the dialog opened.
    const AppL10n l = container.read(appL10nProvider);
    // A firm without a name is named by its id: that is what is typed.
    const bool nameless = firm_.name.trimmed().isEmpty();
    // Serves the title and the field's placeholder. matches() makes the same choice between name
    // and id, and the two must agree, or the user would be told to type something that is not
    // accepted.
    const QString shownName = nameless ? firm_.id : firm_.name;
    setTitle(l.pick(shownName + u" löschen?"_s, u"Delete "_s + shownName + u"?"_s,
                    u"Të fshihet "_s + shownName + u"?"_s));
    const auto n = [](qint64 v) { return QString::number(v); };
    // The counts come from the firm passed in, so they are as old as the list it was taken from;
    // nothing is fetched here.
    auto* consequences = new ui::Text(
        l.pick(u"Damit verschwinden die Firma, ihre "_s + n(firm_.people) + u" Konten, "_s + n(firm_.sites) +
                   u" Baustellen, "_s + n(firm_.entries) + u" Einträge und "_s + n(firm_.invoices) +
                   u" Rechnungen. Das lässt sich nicht rückgängig machen."_s,
               u"This removes the firm, its "_s + n(firm_.people) + u" accounts, "_s + n(firm_.sites) + u" sites, "_s +
                   n(firm_.entries) + u" entries and "_s + n(firm_.invoices) + u" invoices. It cannot be undone."_s,
               u"Kjo heq firmën, "_s + n(firm_.people) + u" llogaritë e saj, "_s + n(firm_.sites) + u" punishtet, "_s +
                   n(firm_.entries) + u" regjistrimet dhe "_s + n(firm_.invoices) +
                   u" faturat. Nuk mund të kthehet."_s),
        ui::TextRole::bodyMedium, this);
    consequences->setWordWrap(true);
    body()->addWidget(consequences);
    auto* label = new ui::Text(nameless ? AppL10n::fill(l.pick(u"Die Firma hat keinen Namen: zur Bestätigung ihre Kennung {id} eintippen"_s,
                                                               u"The firm has no name: type its id {id} to confirm"_s,
                                                               u"Firma nuk ka emër: shkruaj identifikuesin e saj {id} për ta konfirmuar"_s),
                                                        {{u"id", firm_.id}})
                                        : l.pick(u"Zur Bestätigung den Firmennamen eintippen"_s,
                                                 u"Type the name of the firm to confirm"_s,
                                                 u"Shkruaj emrin e firmës për ta konfirmuar"_s),
                               ui::TextRole::labelLarge, this);
    // Lets the id of a nameless firm be selected and copied into the field instead of typed by
    // hand.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setColorRole(ui::ColorRole::onSurfaceVariant);
    label->setWordWrap(true);
    name_ = new QLineEdit(this);
    name_->setPlaceholderText(shownName);
    // A screen reader gets the instruction as the field's name; the placeholder alone would give
    // only the firm's name.
    name_->setAccessibleName(label->sourceText());
    body()->addWidget(label);
    body()->addWidget(name_);
    error_ = new ui::Text(QString(), ui::TextRole::bodySmall, this);
    error_->setColorRole(ui::ColorRole::error);
    error_->setWordWrap(true);
    // Hidden rather than just empty, since errorText() and remove() take the hidden state to mean
    // that there is no error.
    error_->hide();
    body()->addWidget(error_);

    cancel_ = addAction(ui::ButtonVariant::text, l.pick(u"Abbrechen"_s, u"Cancel"_s, u"Anulo"_s), 0);
    delete_ = ui::makeButton(ui::ButtonVariant::filled, l.pick(u"Firma löschen"_s, u"Delete firm"_s, u"Fshi firmën"_s),
                             u"delete"_s, 18, this);
    ui::setDanger(delete_, true);
    // Added as a plain widget, not as an action with a result: a click has to start remove(),
    // which closes the dialog only after the service has agreed.
    addActionWidget(delete_);
    connect(delete_, &QPushButton::clicked, this, [this] { async::spawn(remove(), u"deleting a firm"_s); });
    connect(name_, &QLineEdit::textChanged, this, [this] { updateButtons(); });
    // Enter does not pass through the delete button, so its enabled state protects nothing here
    // and both conditions are checked again.
    connect(name_, &QLineEdit::returnPressed, this, [this] {
        if (matches() && !busy_) async::spawn(remove(), u"deleting a firm"_s);
    });
    // The field is still empty at this point, so the delete button starts disabled.
    updateButtons();
    name_->setFocus();
    fitToContent(this, dialogWidth(parent, maximumWidth()));
}

// The constructor's fit ran before the dialog was visible and could only size it. This second one
// keeps the width and also centres it over the window.
void DeleteCompanyDialog::showEvent(QShowEvent* event) {
    ui::AppDialog::showEvent(event);
    fitToContent(this, width());
}

// The typed text, trimmed and in any case, is the firm's name (its id when
// it has none); nothing typed never matches.
bool DeleteCompanyDialog::matches() const {
    // Both sides are trimmed and lowered: "  ALPHA " matches a firm called "Alpha". The check for
    // empty text keeps a firm with neither name nor id from matching an untouched field.
    const QString typed = name_->text().trimmed().toLower();
    const QString wanted = (firm_.name.trimmed().isEmpty() ? firm_.id : firm_.name).trimmed().toLower();
    return !typed.isEmpty() && typed == wanted;
}

// Escape and closing the window do nothing while the deletion runs: its
// outcome must reach the console.
void DeleteCompanyDialog::reject() {
    if (busy_) return;
    ui::AppDialog::reject();
}

// isHidden() looks at the label's own flag, not at whether it is on screen, so the answer is right
// even while the dialog itself is not shown.
QString DeleteCompanyDialog::errorText() const { return error_->isHidden() ? QString() : error_->sourceText(); }

// Derives both buttons from busy_ and the typed text. It has to run after every change to either,
// as nothing else updates them.
void DeleteCompanyDialog::updateButtons() {
    cancel_->setEnabled(!busy_);
    delete_->setEnabled(!busy_ && matches());
}

// Runs one deletion from start to end: locks the dialog, calls the service, then either closes
// with 1 or shows the error and unlocks. The typed name is kept on failure, so the user can try
// again at once.
QCoro::Task<void> DeleteCompanyDialog::remove() {
    // busy_ is set before the first suspension, so a second click or Enter during the call ends
    // here and no second request goes out.
    if (busy_) co_return;
    // The dialog can be destroyed while the call is pending. After the await, members may be
    // touched only if this pointer is still set.
    QPointer<DeleteCompanyDialog> self = this;
    busy_ = true;
    // An error from an earlier attempt is taken away before the new one, and the dialog shrinks by
    // the height of its lines.
    if (!error_->isHidden()) {
        error_->hide();
        fitToContent(this, width());
    }
    updateButtons();
    auto repository = container_.read(platformRepositoryProvider);
    try {
        auto deleting = repository->deleteCompany(firm_.id);
        co_await std::move(deleting);
        // Calls done() directly, since reject() refuses while busy_ is set, as it still is here.
        // The value 1 is what confirmDeleteCompany() looks for.
        if (self) done(1);
    } catch (...) {
        if (!self) co_return;
        // The leading :: is needed: inside this class the plain name would find the member
        // errorText(), which takes no argument.
        error_->setText(::errorText(std::current_exception()));
        error_->show();
        fitToContent(this, width());
    }
    // Closing the dialog can lead to its release, so the pointer is checked again on the success
    // path too.
    if (!self) co_return;
    busy_ = false;
    updateButtons();
}

QCoro::Task<bool> confirmDeleteCompany(QWidget* parent, state::ProviderContainer& container, PlatformCompany firm) {
    // The parent owns the dialog and may delete it while it is open, so it is held by a guarded
    // pointer and checked before it is released.
    QPointer<DeleteCompanyDialog> dialog = new DeleteCompanyDialog(parent, container, std::move(firm));
    auto wait = ui::openAndWait(dialog.data());
    const int result = co_await std::move(wait);
    // Released through the event loop rather than at once, because remove() may still be running
    // inside the dialog when this coroutine resumes.
    if (dialog) dialog->deleteLater();
    co_return result == 1;
}

// ------------------------------------------------------------ detail dialog

int CompanyDetailDialog::columnsFor(int width) { return std::clamp(width / 150, 2, 6); }

CompanyDetailDialog::CompanyDetailDialog(QWidget* parent, state::ProviderContainer& container, QString id)
    : ui::AppDialog(parent), watcher_(container), l10n_(container.read(appL10nProvider)) {
    setObjectName(u"companyDetailDialog"_s);
    // 720 px of content plus the 48 that showBody() takes off again when it works out its columns.
    setMaximumWidth(720 + 48);
    if (parent) {
        const QSize room = parent->window()->size() - QSize(32, 32);
        // A small window lowers both limits: one 600 px wide gives a maximum of 568, which leaves
        // 520 for the content and so three columns of figures.
        setMaximumSize(std::min(720 + 48, room.width()), std::min(760, room.height()));
    }
    stack_ = new QStackedWidget(this);
    message_ = new ui::Text(QString(), ui::TextRole::bodyMedium, stack_);
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    // The same minimum as the loading page, so a short message replaces the spinner without a jump
    // in height.
    message_->setMinimumHeight(220);
    auto* loading = new QWidget(stack_);
    auto* loadingLayout = new QVBoxLayout(loading);
    loading->setMinimumHeight(220);
    loadingLayout->addWidget(new ui::CircularProgress(32, 3, loading), 0, Qt::AlignCenter);
    // The spinner has to be added first: display() selects it by index 0, the other pages by their
    // widget.
    stack_->addWidget(loading);
    stack_->addWidget(message_);
    body()->addWidget(stack_);
    // Comes after both pages exist, because display() uses the stack and the message label as soon
    // as a value is delivered.
    watcher_.watch(platformCompanyDetailProvider(id),
                   [this](const state::AsyncValue<std::optional<PlatformCompanyDetail>>& v) { display(v); });
    fitToContent(this, maximumWidth());
}

// Empty while the spinner or the firm's body is the current page, even if the label still holds an
// older message.
QString CompanyDetailDialog::message() const {
    return stack_->currentWidget() == message_ ? message_->sourceText() : QString();
}
QString CompanyDetailDialog::title() const { return title_; }

void CompanyDetailDialog::display(const state::AsyncValue<std::optional<PlatformCompanyDetail>>& v) {
    // Only a first load shows the spinner. During a reload the previous value is still there and
    // its body stays up; the error check below treats a failed reload the same way.
    if (v.isLoading() && !v.hasValue()) {
        stack_->setCurrentIndex(0);
        return;
    }
    if (v.hasError() && !v.hasValue()) {
        message_->setText(errorText(v.error()));
        stack_->setCurrentWidget(message_);
        return;
    }
    // Two cases fold into one here: no value at all, and an answer that contains no firm. Both end
    // in the general message below.
    const std::optional<PlatformCompanyDetail> detail = v.valueOrNull().value_or(std::nullopt);
    if (!detail) {
        message_->setText(l10n_.somethingWentWrong());
        stack_->setCurrentWidget(message_);
        return;
    }
    showBody(*detail);
}

// Builds the whole page anew for each value and records the texts it shows in the string lists as
// it goes. Nothing of the previous page is reused.
void CompanyDetailDialog::showBody(const PlatformCompanyDetail& d) {
    const AppL10n& l = l10n_;
    const ui::ThemeData& t = ui::Theme::of();
    // The old page stays in the stack until the event loop deletes it; the new one is made current
    // at the end. The lists below are cleared because the code after them only appends.
    if (body_) body_->deleteLater();
    pills_.clear();
    figures_.clear();
    rows_.clear();
    sections_.clear();
    body_ = new QWidget(stack_);
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    // Header.
    auto* header = new QHBoxLayout();
    auto* names = new QVBoxLayout();
    names->setSpacing(2);
    title_ = d.name;
    auto* name = new ui::Text(d.name, ui::TextRole::titleLarge, body_);
    name->setWordWrap(true);
    names->addWidget(name);
    auto* facts = new ui::Text(joinPresent({d.ownerEmailAddress, d.city, d.industry}), ui::TextRole::bodySmall, body_);
    facts->setColorRole(ui::ColorRole::onSurfaceVariant);
    facts->setWordWrap(true);
    names->addWidget(facts);
    header->addLayout(names, 1);
    auto* close = ui::makeIconButton(u"close"_s, l.pick(u"Schließen"_s, u"Close"_s, u"Mbyll"_s), body_);
    connect(close, &QToolButton::clicked, this, [this] { done(0); });
    header->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(header);

    // Pills.
    auto* pills = new QWidget(body_);
    auto* pillFlow = new ui::FlowLayout(pills, 8, 8);
    pillFlow->setContentsMargins(0, 0, 0, 0);
    // Only the exception gets a pill: an active firm without a creation date has none at all.
    if (!d.isActive) {
        pills_ << l.pick(u"Inaktiv"_s, u"Inactive"_s, u"Joaktiv"_s);
        pillFlow->addWidget(new AppPill({.label = pills_.last()}, pills));
    }
    if (d.createdAt) {
        pills_ << formatShortDate(l, d.createdAt->date());
        pillFlow->addWidget(new AppPill({.label = pills_.last(), .icon = u"schedule"_s}, pills));
    }
    // An empty pill row would still cost the column an extra 12 px of spacing; hidden, it takes no
    // part in the layout.
    pills->setVisible(!pills_.isEmpty());
    column->addWidget(pills);

    // The scrolling part: figures, people, sites.
    auto* scroll = new ContentScroll(body_);
    // The list follows the width of the viewport, so its texts wrap or shorten and no sideways
    // scrolling is needed.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget(scroll);
    auto* listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(6);
    scroll->setWidget(list);

    // Taken from the maximum width, not the current one, since the new page has not been laid out
    // yet. The same width is used below to measure the list's height.
    const int width = std::max(200, maximumWidth() - 48);
    // One column for each full 150 px, between 2 and 6: 720 / 150 gives 4, so the six figures fill
    // one row of four and one of two.
    columns_ = columnsFor(width);
    auto* grid = new QGridLayout();
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(12);
    const QList<std::pair<QString, QString>> figures{
        {l.pick(u"Personen"_s, u"People"_s, u"Personat"_s), QString::number(d.people)},
        {l.pick(u"Vorarbeiter"_s, u"Foreman"_s, u"Kryepunëtor"_s), QString::number(d.foremen)},
        {l.pick(u"Baustellen"_s, u"Sites"_s, u"Punishtet"_s), QString::number(d.sites)},
        {l.pick(u"Einträge"_s, u"Entries"_s, u"Hyrje"_s), QString::number(d.entries)},
        {l.pick(u"Rechnungen"_s, u"Invoices"_s, u"Faturat"_s), QString::number(d.invoices)},
        {l.pick(u"Erfasst"_s, u"Booked"_s, u"Regjistruar"_s), formatHoursMinutes(int(d.minutes), l)}};
    for (int i = 0; i < figures.size(); ++i) {
        auto* cell = new QVBoxLayout();
        cell->setSpacing(2);
        auto* label = new ui::Text(figures[i].first, ui::TextRole::labelSmall, list);
        label->setUpperCase(true);
        label->setElide(true);
        label->setColorRole(ui::ColorRole::onSurfaceVariant);
        auto* value = new ui::Text(figures[i].second, ui::TextRole::bodyMedium, list);
        value->setFont(MonoTextStyle::mono(t.textTheme).withSize(18).withWeight(600).font());
        cell->addWidget(label);
        cell->addWidget(value);
        // Fills the grid row by row: with four columns, index 5 lands in row 1, column 1.
        grid->addLayout(cell, i / columns_, i % columns_);
        // The label is put in capitals here by hand, because setUpperCase() above acts on the
        // label widget and not on the source string.
        figures_ << figures[i].first.toUpper() + u"|"_s + figures[i].second;
    }
    for (int c = 0; c < columns_; ++c) grid->setColumnStretch(c, 1);
    listColumn->addLayout(grid);
    listColumn->addSpacing(8);

    auto section = [&](const QString& text) {
        auto* title = new ui::Text(text, ui::TextRole::labelSmall, list);
        title->setUpperCase(true);
        title->setColorRole(ui::ColorRole::onSurfaceVariant);
        QFont spaced = title->font();
        spaced.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
        title->setFont(spaced);
        listColumn->addSpacing(8);
        listColumn->addWidget(title);
        sections_ << text;
    };
    // Falls back to the secondary colour when the theme defines no tertiary one.
    const QColor hoursColour = t.colorScheme.tertiary.isValid() ? t.colorScheme.tertiary : t.colorScheme.secondary;
    auto row = [&](const QString& title, const QString& subtitle, const QString& hours) {
        auto* line = new QHBoxLayout();
        auto* texts = new QVBoxLayout();
        texts->setSpacing(0);
        texts->addWidget(new ui::Text(title, ui::TextRole::bodyMedium, list));
        auto* sub = new ui::Text(subtitle, ui::TextRole::bodySmall, list);
        sub->setColorRole(ui::ColorRole::onSurfaceVariant);
        // Hidden when empty, so a row without a subtitle is only one line high.
        sub->setVisible(!subtitle.isEmpty());
        texts->addWidget(sub);
        line->addLayout(texts, 1);
        auto* value = new ui::Text(hours, ui::TextRole::bodyMedium, list);
        value->setFont(MonoTextStyle::mono(t.textTheme).withWeight(600).font());
        value->setColor(hoursColour);
        line->addWidget(value);
        listColumn->addLayout(line);
        rows_ << title + u"|"_s + subtitle + u"|"_s + hours;
    };
    // This heading appears even when the firm has no people; the one for sites is left out when
    // there are none.
    section(l.pick(u"Personen"_s, u"People"_s, u"Personat"_s));
    for (const PlatformCrewMember& m : d.crew)
        row(m.name.isEmpty() ? m.email : m.name, joinPresent({m.role, m.email}),
            formatHoursMinutes(int(m.minutes), l));
    if (!d.siteList.isEmpty()) {
        section(l.pick(u"Baustellen"_s, u"Sites"_s, u"Punishtet"_s));
        for (const PlatformSiteLine& s : d.siteList) {
            // The count 1 needs its own wording in each language; 0 and everything above 1 use the
            // plural.
            const QString count = s.entries == 1 ? l.pick(u"1 Eintrag"_s, u"1 entry"_s, u"1 hyrje"_s)
                                                 : QString::number(s.entries) +
                                                       l.pick(u" Einträge"_s, u" entries"_s, u" hyrje"_s);
            row(s.name, monthYearLabel(l, int(s.year), int(s.month)) + u" · "_s + count,
                formatHoursMinutes(int(s.minutes), l));
        }
    }
    // Takes up spare height, so that a short list stays at the top instead of spreading out.
    listColumn->addStretch(1);
    list->ensurePolished();
    // Must follow the last row: it measures the finished list at the width above, and this height
    // is what fitToContent() sees through the scroll area's hint.
    scroll->setPreferredHeight(listColumn->hasHeightForWidth() ? listColumn->totalHeightForWidth(width)
                                                               : listColumn->totalSizeHint().height());
    // The only stretching part of the column: when the window caps the dialog's height, the list
    // scrolls while header and pills stay in place.
    column->addWidget(scroll, 1);
    stack_->addWidget(body_);
    stack_->setCurrentWidget(body_);
    fitToContent(this, maximumWidth());
}

QCoro::Task<void> showCompanyDetail(QWidget* parent, state::ProviderContainer& container, QString id) {
    QPointer<CompanyDetailDialog> dialog = new CompanyDetailDialog(parent, container, std::move(id));
    auto wait = ui::openAndWait(dialog.data());
    co_await std::move(wait);
    if (dialog) dialog->deleteLater();
}
