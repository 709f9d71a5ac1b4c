/*
 * Shows the work entries of one site as cards or as a table, with a header of totals, a search and
 * person filter, and actions for rows and for the site. Provider watchers feed the refresh
 * methods, which read the entries again and set the widgets from a few shared fields: query_,
 * person_, filterOpen_, viewChoice_ and compact_. An action that changes one of those fields must
 * call the matching refresh. Work that waits for a dialog or for storage runs in free coroutines,
 * which hold the screen through a QPointer and test it after a wait before using it.
 */
#include "features/sites/presentation/site_log_screen.h"

#include "async/task.h"
#include "core/l10n/providers.h"
#include "core/theme/responsive.h"
#include "core/utils/date_format.h"
#include "core/utils/duration_format.h"
#include "core/widgets/app_pill.h"
#include "core/widgets/async_value_widget.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/empty_state.h"
#include "core/widgets/filter_bar.h"
#include "core/widgets/page_frame.h"
#include "core/widgets/page_header.h"
#include "core/widgets/pickers.h"
#include "features/auth/data/providers.h"
#include "features/columns/data/providers.h"
#include "features/columns/presentation/column_dialogs.h"
#include "features/company/data/providers.h"
#include "features/entries/data/providers.h"
#include "features/entries/presentation/entries_controller.h"
#include "features/print/print_dialog_provider.h"
#include "features/print/site_report_preview.h"
#include "features/print/site_report_printer.h"
#include "features/sites/data/month_figures.h"
#include "features/sites/data/providers.h"
#include "features/sites/data/site_names.h"
#include "features/sites/presentation/entry_sheet.h"
#include "features/sites/presentation/site_log_table.h"
#include "features/sites/presentation/sites_controller.h"
#include "log/developer_log.h"
#include "routing/app_router.h"
#include "ui/buttons.h"
#include "ui/controls.h"
#include "ui/flow_layout.h"
#include "ui/icons.h"
#include "ui/snack_bar.h"
#include "ui/text.h"
#include "ui/theme.h"

#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;
using site_log_detail::RenameSiteDialog;

// Collects the names offered in the person filter. Blank names are skipped, but the rest are kept
// untrimmed because siteLogMatches compares them exactly. So "Ana" and "Ana " count as two people,
// and each finds just its own shifts.
QStringList siteLogPeople(const QList<WorkEntry>& entries) {
    QStringList names;
    for (const WorkEntry& entry : entries)
        for (const WorkerShift& shift : entry.shifts)
            if (!shift.workerName.trimmed().isEmpty()) names << shift.workerName;
    // std::unique drops only neighbouring duplicates, so the sort has to come first: Ben, Ana, Ben
    // becomes Ana, Ben, Ben and then Ana, Ben.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.compare(b) < 0; });
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

// An entry has to pass both filters. The person test needs one shift with exactly that name; the
// text test is a case-insensitive substring search. With no person and a blank query each entry
// matches, so refreshRows can run this without asking first whether a filter is active.
bool siteLogMatches(const WorkEntry& entry, const QString& query, const std::optional<QString>& person) {
    if (person) {
        const bool found = std::any_of(entry.shifts.cbegin(), entry.shifts.cend(),
                                       [&](const WorkerShift& s) { return s.workerName == *person; });
        if (!found) return false;
    }
    const QString q = query.trimmed().toLower();
    if (q.isEmpty()) return true;
    QStringList parts{entry.description};
    for (const WorkerShift& shift : entry.shifts) parts << shift.workerName << shift.note;
    for (const QString& value : entry.customValues) parts << value;
    // The fields are joined into one string, so a query can span two of them. With the description
    // "Dach" and a first worker "Ana" the text begins "dach ana", and the query "Dach Ana" finds
    // it although neither field holds both words.
    return parts.join(u' ').toLower().contains(q);
}

namespace {

QString cancelText(const AppL10n& l10n) { return l10n.pick(u"Abbrechen"_s, u"Cancel"_s, u"Anulo"_s); }
QString deleteText(const AppL10n& l10n) { return l10n.pick(u"Löschen"_s, u"Delete"_s, u"Fshi"_s); }

// The 44 x 44 tile with a location pin in front of the title.
class PinTile final : public QWidget {
public:
    explicit PinTile(QWidget* parent = nullptr) : QWidget(parent) {
        setFixedSize(44, 44);
        // paintEvent reads the colours from the theme each time, so a repaint is enough to follow
        // a theme change.
        ui::onThemeChanged(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const auto& s = ui::Theme::of().colorScheme;
        p.setPen(Qt::NoPen);
        p.setBrush(s.primaryContainer);
        p.drawRoundedRect(QRectF(rect()), 12, 12);
        ui::paintSymbol(p, QRectF(rect()), u"location_on"_s, s.onPrimaryContainer, 22);
    }
};

// Keeps a controller alive while one of its operations runs.
template <typename P>
auto keepAlive(state::ProviderContainer& c, const P& provider) {
    // The callback is empty because only the subscription matters. The caller has to keep the
    // returned value in a local variable: dropped at once, it would not last through the co_await
    // that follows.
    return c.listen(provider, [](const GuardedController::Status&) {});
}

// The parameters are taken by value because the coroutine goes on after deleteEntry has returned;
// a reference to the entry could dangle by then. The container is a raw pointer and has to outlive
// the operation.
QCoro::Task<void> runDelete(QPointer<SiteLogScreen> self, state::ProviderContainer* c, WorkEntry entry) {
    const AppL10n l10n = c->read(appL10nProvider);
    auto ask = askConfirmation(self, l10n, l10n.pick(u"Zeile löschen"_s, u"Delete row"_s, u"Fshi rreshtin"_s),
                               l10n.pick(u"Diese Zeile löschen? Das kann nicht rückgängig gemacht werden."_s,
                                         u"Delete this row? This cannot be undone."_s,
                                         u"Të fshihet ky rresht? Nuk mund të kthehet."_s),
                               deleteText(l10n), true);
    const bool yes = co_await std::move(ask);
    // The screen can be destroyed while the question is open. Then nothing is deleted, even if the
    // answer was yes.
    if (!yes || !self) co_return;
    // Stays in the coroutine frame until the end, so it covers the wait for remove() below.
    auto keep = keepAlive(*c, entriesControllerProvider);
    auto task = c->read(entriesControllerProvider.notifier()).remove(entry.id);
    const bool ok = co_await std::move(task);
    // Only a failure is reported. The texts are read again here, since the language can have
    // changed during the wait.
    if (!ok && self) ui::showSnackBar(self, c->read(appL10nProvider).somethingWentWrong());
}

// Asks for a date and copies the entry to it. The picker spans the year before to the year after
// the screen's year: for 2024 that is 1 January 2023 to 31 December 2025.
QCoro::Task<void> runDuplicate(QPointer<SiteLogScreen> self, state::ProviderContainer* c, WorkEntry entry,
                               int year) {
    const AppL10n l10n = c->read(appL10nProvider);
    auto pick = showDatePicker(self, l10n,
                               {.initial = entry.date,
                                .first = QDate(year - 1, 1, 1),
                                .last = QDate(year + 1, 12, 31),
                                .helpText = l10n.pick(u"Zeile duplizieren"_s, u"Duplicate row"_s, u"Dyfisho rreshtin"_s)});
    const std::optional<QDate> date = co_await std::move(pick);
    if (!date || !self) co_return;
    auto keep = keepAlive(*c, entriesControllerProvider);
    auto task = c->read(entriesControllerProvider.notifier()).duplicate(entry, *date);
    const std::optional<WorkEntry> copy = co_await std::move(task);
    // The copy may already exist at this point; without the screen there is just no place left to
    // show the message.
    if (!self) co_return;
    const AppL10n now = c->read(appL10nProvider);
    // An empty optional from duplicate() means that no copy was made, and it selects the error
    // text.
    ui::showSnackBar(self, copy ? now.pick(u"Gespeichert"_s, u"Saved"_s, u"U ruajt"_s) : now.somethingWentWrong());
}

// Asks for a new name and saves the site under it. Cancelling and entering a blank name end the
// same way, with an empty string and no message.
QCoro::Task<void> runRename(QPointer<SiteLogScreen> self, state::ProviderContainer* c, Site site) {
    const AppL10n l10n = c->read(appL10nProvider);
    // A QCoro task runs at once up to its first co_await, so self is still set here. The dialog
    // belongs to the window and not to the screen, and the window can delete it during the wait,
    // hence the QPointer.
    QPointer<RenameSiteDialog> dialog = new RenameSiteDialog(self->window(), l10n, site.name);
    auto wait = ui::openAndWait(dialog.data());
    const int result = co_await std::move(wait);
    QString text;
    // The text has to be fetched before the dialog is deleted on the next line. If the dialog is
    // already gone, text stays empty and the delete of a null pointer does nothing.
    if (result == QDialog::Accepted && dialog) text = dialog->text();
    delete dialog.data();
    const QString name = text.trimmed();
    if (!self || name.isEmpty()) co_return;
    auto keep = keepAlive(*c, sitesControllerProvider);
    // Starts from the site as it was when the dialog was opened and replaces just the name.
    const Site renamed = site.copyWith({.name = name});
    auto task = c->read(sitesControllerProvider.notifier()).save(renamed);
    const bool ok = co_await std::move(task);
    if (ok || !self) co_return;
    const AppL10n now = c->read(appL10nProvider);
    // save() returns only true or false, so the reason is taken from the controller's state. The
    // subscription in keep is still held here.
    const std::exception_ptr why = c->read(sitesControllerProvider).error();
    // A name that is already taken gets its own text; for other errors siteNameTakenText gives no
    // value and the general message is used.
    ui::showSnackBar(self, siteNameTakenText(now, why).value_or(now.somethingWentWrong()));
}

// Needs just the id, so it works even when the site itself has not been loaded.
QCoro::Task<void> runDeleteSite(QPointer<SiteLogScreen> self, state::ProviderContainer* c, QString siteId) {
    const AppL10n l10n = c->read(appL10nProvider);
    auto ask = askConfirmation(self, l10n, l10n.pick(u"Baustelle löschen"_s, u"Delete site"_s, u"Fshi punishten"_s),
                               l10n.pick(u"Diese Baustelle und alle ihre Zeilen löschen?"_s,
                                         u"Delete this site and all of its rows?"_s,
                                         u"Të fshihet kjo punishte me të gjitha rreshtat?"_s),
                               deleteText(l10n), true);
    const bool yes = co_await std::move(ask);
    if (!yes || !self) co_return;
    auto keep = keepAlive(*c, sitesControllerProvider);
    auto task = c->read(sitesControllerProvider.notifier()).remove(siteId);
    const bool ok = co_await std::move(task);
    // Without this test someone who has already left the screen would be pulled to the month plan
    // once the deletion ends.
    if (!self) co_return;
    // A failed deletion keeps the page (the site and rows that remain) and says so.
    if (ok)
        c->read(goRouterProvider)->goNamed(u"planMonths"_s);
    else
        ui::showSnackBar(self, c->read(appL10nProvider).somethingWentWrong());
}

// Prints from copies of the site, the company and the entries, so changes that arrive while the
// print dialog is open do not alter the job.
QCoro::Task<void> runPrint(QPointer<SiteLogScreen> self, state::ProviderContainer* c, Site site, Company company,
                           QList<WorkEntry> entries) {
    const AppL10n l10n = c->read(appL10nProvider);
    // If the columns have not been loaded, the report gets an empty column list instead of being
    // held up.
    const QList<CustomColumn> columns = c->read(customColumnsStreamProvider).valueOr({});
    const SiteReportPrinter printer = c->read(siteReportPrinterProvider);
    // Kept in a local variable because the print task is given *dialog and runs across the
    // co_await.
    const auto dialog = c->read(printDialogProvider);
    try {
        auto task = printer.printSiteReport(columns, company, entries, l10n, l10n.localeName(), site, self, *dialog);
        co_await std::move(task);
    } catch (...) {
        // The exception ends here: it is logged, and the screen, if it still exists, shows the
        // general message. It therefore does not reach the caller's own failure handling.
        devlog::write(u"site print failed"_s, u"sites"_s, std::current_exception());
        if (self) ui::showSnackBar(self, c->read(appL10nProvider).somethingWentWrong());
    }
}

// Opens the preview page over the window and waits until it is closed. self is used once, before
// the wait, to find the window.
QCoro::Task<void> runPreview(QPointer<SiteLogScreen> self, state::ProviderContainer* c, Site site) {
    QPointer<SiteReportPreviewPage> page =
        new SiteReportPreviewPage(*c, self->window(), std::move(site), c->read(printDialogProvider));
    page->showPreviewInTitle();
    page->open();
    co_await qCoro(page.data(), &SiteReportPreviewPage::closed);
}

}  // namespace

// ---------------------------------------------------------------------------

RenameSiteDialog::RenameSiteDialog(QWidget* parent, const AppL10n& l10n, const QString& name)
    : ui::AppDialog(parent, l10n.pick(u"Baustelle umbenennen"_s, u"Rename site"_s, u"Riemërto punishten"_s)) {
    // Builds a single text field with Cancel and Save. The dialog does not check the name;
    // runRename trims it and drops a blank one.
    setObjectName(u"renameSiteDialog"_s);
    auto* content = new QWidget(this);
    content->setMinimumWidth(320);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* label = new ui::Text(l10n.pick(u"Baustelle"_s, u"Site"_s, u"Punishte"_s), ui::TextRole::labelLarge, content);
    column->addWidget(label);
    field_ = new QLineEdit(name, content);
    field_->setAccessibleName(label->sourceText());
    column->addWidget(field_);
    body()->addWidget(content);
    auto* cancel = addAction(ui::ButtonVariant::text, cancelText(l10n), QDialog::Rejected);
    save_ = addAction(ui::ButtonVariant::filled, l10n.pick(u"Speichern"_s, u"Save"_s, u"Ruaj"_s), QDialog::Accepted);
    // In a QDialog an auto-default button can react to Enter, and Cancel is added first. With this
    // turned off for both buttons, Enter is left to the returnPressed connection below.
    cancel->setAutoDefault(false);
    save_->setAutoDefault(false);
    connect(field_, &QLineEdit::returnPressed, this, [this] { done(QDialog::Accepted); });
    field_->setFocus();
}

// Returns the raw input, with any spaces around it.
QString RenameSiteDialog::text() const { return field_->text(); }

// ---------------------------------------------------------------------------

SiteLogScreen::SiteLogScreen(state::ProviderContainer& container, int year, int month, QString siteId, QWidget* parent)
    : QWidget(parent), watcher_(container), year_(year), month_(month), siteId_(std::move(siteId)) {
    // Builds the widgets once and without texts, then registers the watchers. Later changes set
    // texts, visibility and entries on these widgets; only the filter bar can be replaced, and the
    // cards and the table are added on first use.
    setObjectName(u"siteLogScreen"_s);

    auto* scroll = makeVerticalScroll(this);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Header: the site's name and menu; month, row count and hours.
    auto* titleRow = new QWidget;
    auto* titleLine = new QHBoxLayout(titleRow);
    titleLine->setContentsMargins(0, 0, 0, 0);
    titleLine->setSpacing(4);
    name_ = new ui::Text({}, ui::TextRole::headlineSmall, titleRow);
    name_->setElide(true);
    name_->setObjectName(u"siteName"_s);
    titleLine->addWidget(name_, 1);
    menuButton_ = ui::makeIconButton(u"more_vert"_s, {}, titleRow);
    menuButton_->setObjectName(u"siteMenu"_s);
    menuButton_->setPopupMode(QToolButton::InstantPopup);
    menuButton_->setStyleSheet(u"QToolButton::menu-indicator { image: none; width: 0; }"_s);
    menu_ = new QMenu(menuButton_);
    menuButton_->setMenu(menu_);
    // The menu is filled each time it opens, because its entries depend on the language, the width
    // and the current view.
    connect(menu_, &QMenu::aboutToShow, this, [this] { fillMenu(); });
    // Hidden until refreshHeader finds both a site and the right to manage the team.
    menuButton_->hide();
    titleLine->addWidget(menuButton_);

    auto* pills = new QWidget;
    auto* pillFlow = new ui::FlowLayout(pills, 8, 8);
    monthLabel_ = new ui::Text({}, ui::TextRole::bodyMedium, pills);
    monthLabel_->setColorRole(ui::ColorRole::onSurfaceVariant);
    countPill_ = new AppPill({.tone = PillTone::neutral}, pills);
    countPill_->setObjectName(u"countPill"_s);
    hoursPill_ = new AppPill({.icon = u"schedule"_s, .tone = PillTone::success, .mono = true}, pills);
    hoursPill_->setObjectName(u"hoursPill"_s);
    pillFlow->addWidget(monthLabel_);
    pillFlow->addWidget(countPill_);
    pillFlow->addWidget(hoursPill_);
    leadingTile_ = new PinTile;
    // The header's callbacks run long after the constructor. Capturing c by reference refers to
    // the container itself, not to a local variable, so it holds as long as the container outlives
    // the screen.
    auto& c = container;
    header_ = new PageHeader({.title = titleRow,
                              .subtitle = pills,
                              .onBack = [&c] { c.read(goRouterProvider)->goNamed(u"planMonths"_s); },
                              .leading = leadingTile_,
                              .onClose = [&c] { c.read(goRouterProvider)->goNamed(u"home"_s); }});
    column->addWidget(header_);

    // Compact windows: "Neue Zeile", "Vorschau" and the filter toggle.
    compactRow_ = new QWidget;
    auto* compactLine = new QHBoxLayout(compactRow_);
    compactLine->setContentsMargins(0, 12, 0, 0);
    compactLine->setSpacing(8);
    compactNewRow_ = ui::makeButton(ui::ButtonVariant::filled, {}, u"add"_s, 20, compactRow_);
    compactNewRow_->setMinimumHeight(48);
    connect(compactNewRow_, &QPushButton::clicked, this, [this] { goNew(); });
    compactLine->addWidget(compactNewRow_, 1);
    compactPreview_ = ui::makeButton(ui::ButtonVariant::outlined, {}, u"description"_s, 18, compactRow_);
    compactPreview_->setMinimumHeight(48);
    connect(compactPreview_, &QPushButton::clicked, this, [this] { preview(); });
    compactLine->addWidget(compactPreview_);
    filterToggle_ = ui::makeButton(ui::ButtonVariant::outlined, {}, u"filter_list"_s, 20, compactRow_);
    filterToggle_->setObjectName(u"filterToggle"_s);
    filterToggle_->setFixedSize(48, 48);
    filterToggle_->setCheckable(true);
    // Qt flips the button's checked state on a click by itself. refresh() then sets it again from
    // filterOpen_ and the active filters, so it stays checked while a filter is set, even when
    // filterOpen_ turns false.
    connect(filterToggle_, &QPushButton::clicked, this, [this] {
        filterOpen_ = !filterOpen_;
        refresh();
    });
    compactLine->addWidget(filterToggle_);
    column->addWidget(compactRow_);

    // Toolbar: filter, view switch, preview, print, "Neue Zeile".
    toolbar_ = new QWidget;
    auto* tools = new QHBoxLayout(toolbar_);
    tools->setContentsMargins(0, 0, 0, 0);
    tools->setSpacing(8);
    // Created without a parent and hidden, since a parentless widget would appear as a window of
    // its own. refreshToolbar passes it to the filter bar while a filter is active.
    matchPill_ = new AppPill({.tone = PillTone::accent});
    matchPill_->setObjectName(u"matchPill"_s);
    matchPill_->hide();
    filterBar_ = new FilterBar(container, {}, toolbar_);
    tools->addWidget(filterBar_, 1, Qt::AlignTop);
    // Takes over the stretch while the filter bar is hidden, so the buttons keep their place at
    // the right edge.
    filterSpace_ = new QWidget(toolbar_);
    tools->addWidget(filterSpace_, 1);
    viewSwitch_ = new ui::SegmentedButton({{QString(), u"view_agenda"_s}, {QString(), u"table_rows"_s}}, toolbar_);
    viewSwitch_->setShowCheckmark(false);
    // Segment 0 stands for cards and segment 1 for the table; refreshToolbar and retext rely on
    // the same order.
    connect(viewSwitch_, &ui::SegmentedButton::selectionChanged, this, [this](int index) { setViewChoice(index == 1); });
    tools->addWidget(viewSwitch_, 0, Qt::AlignTop);
    preview_ = ui::makeButton(ui::ButtonVariant::outlined, {}, u"description"_s, 18, toolbar_);
    connect(preview_, &QPushButton::clicked, this, [this] { preview(); });
    tools->addWidget(preview_, 0, Qt::AlignTop);
    print_ = ui::makeButton(ui::ButtonVariant::outlined, {}, u"print"_s, 18, toolbar_);
    connect(print_, &QPushButton::clicked, this, [this] { print(); });
    tools->addWidget(print_, 0, Qt::AlignTop);
    newRow_ = ui::makeButton(ui::ButtonVariant::filled, {}, u"add"_s, 18, toolbar_);
    connect(newRow_, &QPushButton::clicked, this, [this] { goNew(); });
    tools->addWidget(newRow_, 0, Qt::AlignTop);
    // The list passed to the callback is ignored, because refreshToolbar reads the entries itself.
    // That lets the same method serve changes of filter and width too.
    toolbarPlace_ = new AsyncValueWidget<QList<WorkEntry>>(
        container, toolbar_, [this](const QList<WorkEntry>&) { refreshToolbar(); });
    toolbarPlace_->setContentsMargins(0, 16, 0, 0);  // gone with the toolbar
    column->addWidget(toolbarPlace_);

    // The rows.
    column->addSpacing(16);
    rowsView_ = new QWidget;
    auto* rowsColumn = new QVBoxLayout(rowsView_);
    rowsColumn->setContentsMargins(0, 0, 0, 0);
    rowsColumn->setSpacing(0);
    emptyNewRow_ = ui::makeButton(ui::ButtonVariant::filled, {}, u"add"_s);
    connect(emptyNewRow_, &QPushButton::clicked, this, [this] { goNew(); });
    // There are two empty states: this one offers a new row when no filter is set, while noMatch_
    // offers to clear the filters.
    empty_ = new EmptyState({.icon = u"notes"_s, .action = emptyNewRow_}, rowsView_);
    rowsColumn->addWidget(empty_);
    resetFilters_ = ui::makeButton(ui::ButtonVariant::outlined, {});
    connect(resetFilters_, &QPushButton::clicked, this, [this] { clearFilters(); });
    noMatch_ = new EmptyState({.icon = u"filter_alt_off"_s, .action = resetFilters_}, rowsView_);
    rowsColumn->addWidget(noMatch_);
    tableArea_ = new QScrollArea(rowsView_);
    tableArea_->setObjectName(u"tableArea"_s);
    tableArea_->setFrameShape(QFrame::NoFrame);
    // fitTableArea makes the area as tall as the table, so the page does the vertical scrolling
    // and the area scrolls sideways only.
    tableArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tableArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    tableArea_->viewport()->setAutoFillBackground(false);
    tableHolder_ = new QWidget;
    tableHolder_->setAttribute(Qt::WA_TranslucentBackground);
    auto* holder = new QVBoxLayout(tableHolder_);
    holder->setContentsMargins(0, 0, 0, 0);
    tableArea_->setWidget(tableHolder_);
    tableArea_->setWidgetResizable(true);
    tableArea_->hide();
    rowsColumn->addWidget(tableArea_);
    rowsPlace_ = new AsyncValueWidget<QList<WorkEntry>>(
        container, rowsView_, [this](const QList<WorkEntry>&) { refreshRows(); },
        [this] { watcher_.container().invalidate(siteEntriesStreamProvider(siteId_)); });
    column->addWidget(rowsPlace_);
    column->addSpacing(32);
    column->addStretch(1);

    scroll->setWidget(new ModulePanel({.body = body, .maxWidth = 1320}));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    // Measured before the watchers are registered, because their callbacks read compact_ to decide
    // what is visible.
    compact_ = ResponsiveContext::isCompact(this);
    // The widgets were built with empty texts. retext() fills the fixed ones, and refresh() those
    // that also depend on data, such as the row count.
    watcher_.watch(appL10nProvider, [this](const AppL10n&) {
        retext();
        refresh();
    });
    // site_ is empty while the site is loading, after an error without a value, and when the site
    // does not exist. The header then falls back to a general title and hides the menu.
    watcher_.watch(siteStreamProvider(siteId_), [this](const state::AsyncValue<std::optional<Site>>& v) {
        site_ = v.valueOr(std::nullopt);
        refreshHeader();
    });
    watcher_.watch(canManageTeamProvider, [this](bool) { refreshHeader(); });
    watcher_.watch(siteTotalMinutesProvider(siteId_), [this](int) { refreshHeader(); });
    // This covers the header's count. The toolbar and the rows follow the same stream through
    // their own places below.
    watcher_.watch(siteEntriesStreamProvider(siteId_), [this](const auto&) { refreshHeader(); });
    toolbarPlace_->watch(siteEntriesStreamProvider(siteId_));
    rowsPlace_->watch(siteEntriesStreamProvider(siteId_));
}

// Returns an empty list while there is no value yet. Where "no rows" and "not loaded" must be told
// apart, ask entriesLoaded() as well.
QList<WorkEntry> SiteLogScreen::allEntries() {
    return watcher_.read(siteEntriesStreamProvider(siteId_)).valueOr({});
}

bool SiteLogScreen::entriesLoaded() { return watcher_.read(siteEntriesStreamProvider(siteId_)).hasValue(); }

// An explicit choice wins over the width. Until setViewChoice has run, the view follows the
// available room.
bool SiteLogScreen::asTable() const { return viewChoice_.value_or(ResponsiveContext::fitsTable(this)); }

QString SiteLogScreen::title() const { return name_->sourceText(); }
QString SiteLogScreen::monthText() const { return monthLabel_->sourceText(); }
QString SiteLogScreen::countText() const { return countPill_->label(); }
QString SiteLogScreen::hoursText() const { return hoursPill_->label(); }

// Sets only texts that depend on nothing but the language. Labels with names, counts or hours are
// written by the refresh methods, so a refresh has to follow.
void SiteLogScreen::retext() {
    const AppL10n l10n = watcher_.read(appL10nProvider);
    header_->setBackTooltip(l10n.pick(u"Zurück"_s, u"Back"_s, u"Prapa"_s));
    const QString newRow = l10n.pick(u"Neue Zeile"_s, u"New row"_s, u"Rresht i ri"_s);
    const QString previewText = l10n.pick(u"Vorschau"_s, u"Preview"_s, u"Parapamje"_s);
    for (QPushButton* b : {compactNewRow_, newRow_, emptyNewRow_}) {
        b->setText(newRow);
        b->setAccessibleName(newRow);
    }
    for (QPushButton* b : {compactPreview_, preview_}) {
        b->setText(previewText);
        b->setAccessibleName(previewText);
    }
    print_->setText(l10n.pick(u"Drucken"_s, u"Print"_s, u"Printo"_s));
    print_->setAccessibleName(print_->text());
    filterToggle_->setToolTip(l10n.pick(u"Filter"_s, u"Filters"_s, u"Filtrat"_s));
    filterToggle_->setAccessibleName(filterToggle_->toolTip());
    const QString cards = l10n.pick(u"Als Karten anzeigen"_s, u"Show as cards"_s, u"Shfaq si karta"_s);
    const QString table = l10n.pick(u"Als Tabelle anzeigen"_s, u"Show as table"_s, u"Shfaq si tabelë"_s);
    // The two segments have an icon and no text, so the tooltip and the accessible name are the
    // only words they carry.
    viewSwitch_->segment(0)->setToolTip(cards);
    viewSwitch_->segment(0)->setAccessibleName(cards);
    viewSwitch_->segment(1)->setToolTip(table);
    viewSwitch_->segment(1)->setAccessibleName(table);
    menuButton_->setToolTip(l10n.pick(u"Baustelle"_s, u"Site"_s, u"Punishte"_s));
    menuButton_->setAccessibleName(menuButton_->toolTip());
    empty_->setTitle(newRow);
    empty_->setMessage(l10n.pick(u"Noch keine Zeilen. Klicke auf „Neue Zeile“."_s, u"No rows yet. Tap “New row”."_s,
                                 u"Ende pa rreshta. Shtypni „Rresht i ri“."_s));
    noMatch_->setMessage(l10n.pick(u"Nichts gefunden. Filter anpassen."_s, u"Nothing found. Adjust the filters."_s,
                                   u"S'u gjet asgjë. Ndryshoni filtrat."_s));
    resetFilters_->setText(l10n.pick(u"Filter zurücksetzen"_s, u"Clear filters"_s, u"Pastro filtrat"_s));
    resetFilters_->setAccessibleName(resetFilters_->text());
}

// For changes that touch more than one part: language, filters, or the switch between compact and
// wide. Both the toolbar and the rows depend on the filter, so they have to be updated together.
void SiteLogScreen::refresh() {
    refreshHeader();
    refreshToolbar();
    refreshRows();
}

void SiteLogScreen::refreshHeader() {
    const AppL10n l10n = watcher_.read(appL10nProvider);
    name_->setText(site_ ? site_->name : l10n.pick(u"Baustelle"_s, u"Site"_s, u"Punishte"_s));
    // Both conditions are needed, and either can change later; the watchers for the site and for
    // the right each lead back here.
    menuButton_->setVisible(site_.has_value() && watcher_.read(canManageTeamProvider));
    monthLabel_->setText(monthYearLabel(l10n, year_, month_));
    // Counts the site's entries without regard to the filter; the filtered number is in
    // matchPill_. Until the entries are loaded the count is 0.
    countPill_->setLabel(l10n.count(allEntries().size(), {u"1 Eintrag"_s, u"{n} Einträge"_s},
                                    {u"1 entry"_s, u"{n} entries"_s}, {u"1 hyrje"_s, u"{n} hyrje"_s}));
    hoursPill_->setLabel(formatHoursMinutes(watcher_.read(siteTotalMinutesProvider(siteId_)), l10n));
    leadingTile_->setVisible(!compact_);
    compactRow_->setVisible(compact_);
    const bool hasRows = entriesLoaded() && !allEntries().isEmpty();
    compactPreview_->setEnabled(hasRows);
    const bool active = !query_.trimmed().isEmpty() || person_.has_value();
    // The toggle also shows as checked for a filter that is active while filterOpen_ is false,
    // because refreshToolbar keeps the bar visible in that case.
    filterToggle_->setChecked(filterOpen_ || active);
}

// Sets the toolbar from the entries, the filter and the width. The options given to the bar hold
// callbacks that write the input into query_ or person_ and call refresh(), which leads back here
// with new options.
void SiteLogScreen::refreshToolbar() {
    const AppL10n l10n = watcher_.read(appL10nProvider);
    const QList<WorkEntry> all = allEntries();
    const bool active = !query_.trimmed().isEmpty() || person_.has_value();
    // Counted only with an active filter, since the pill is not handed to the bar otherwise. With
    // 12 entries and 3 matches it reads "3 of 12".
    int matching = 0;
    if (active)
        for (const WorkEntry& e : all) matching += siteLogMatches(e, query_, person_) ? 1 : 0;
    matchPill_->setLabel(AppL10n::fill(l10n.pick(u"{n} von {m}"_s, u"{n} of {m}"_s, u"{n} nga {m}"_s),
                                       {{u"n", QString::number(matching)}, {u"m", QString::number(all.size())}}));
    // Without entries there is nothing to filter, so the bar is hidden. A wide window shows it
    // otherwise; a compact one needs the toggle or an active filter. So in a compact window the
    // query "dach" keeps the bar visible even when filterOpen_ is false.
    const bool showBar = !all.isEmpty() && (!compact_ || filterOpen_ || active);
    FilterBar::Options options{.inlineLayout = !compact_,
                               .initiallyOpen = compact_,
                               .initialQuery = query_,
                               .onQueryChanged =
                                   [this](const QString& text) {
                                       query_ = text;
                                       refresh();
                                   },
                               .hint = l10n.pick(u"Suchen …"_s, u"Search …"_s, u"Kërko …"_s),
                               .people = siteLogPeople(all),
                               .selectedPerson = person_,
                               .onPersonChanged =
                                   [this](std::optional<QString> person) {
                                       person_ = std::move(person);
                                       refresh();
                                   },
                               .extra = active ? matchPill_ : nullptr,
                               .hasActiveFilters = active,
                               .onClear = [this] { clearFilters(); }};
    // This applies only to a bar that is both hidden and folded. A bar in use is visible and takes
    // the other branch, so typing does not replace the field under the cursor.
    if (compact_ && showBar && filterBar_->isHidden() && !filterBar_->isOpen()) {
        // A compact bar that comes into view starts unfolded (it takes the
        // screen's search text as it is made).
        auto* bar = new FilterBar(watcher_.container(), options, toolbar_);
        static_cast<QBoxLayout*>(toolbar_->layout())->replaceWidget(filterBar_, bar);
        // The pill is moved only if the old bar still holds it, since deleting the bar would
        // delete its children too. If the new bar has already taken it through extra, it is no
        // longer below the old one and stays where it is.
        if (filterBar_->isAncestorOf(matchPill_)) {  // the pill outlives the bar
            matchPill_->hide();
            matchPill_->setParent(toolbar_);
        }
        delete filterBar_;
        filterBar_ = bar;
    } else {
        // Re-arranging the bar hides and shows its fields: the one being typed in keeps the focus.
        QWidget* focused =
            filterBar_->isAncestorOf(QApplication::focusWidget()) ? QApplication::focusWidget() : nullptr;
        filterBar_->setOptions(std::move(options));
        // The field may have been hidden by the new arrangement, so the focus returns only if it
        // is still visible.
        if (focused && focused->isVisible()) focused->setFocus();
    }
    filterBar_->setVisible(showBar);
    filterSpace_->setVisible(!showBar && !compact_);
    for (QWidget* w : {static_cast<QWidget*>(viewSwitch_), static_cast<QWidget*>(preview_),
                       static_cast<QWidget*>(print_), static_cast<QWidget*>(newRow_)})
        w->setVisible(!compact_);
    {
        // A selectionChanged signal from setSelected would reach setViewChoice. That would turn
        // the view picked by width into a fixed choice and call this method again.
        QSignalBlocker block(viewSwitch_);
        viewSwitch_->setSelected(asTable() ? 1 : 0);
    }
    preview_->setEnabled(!all.isEmpty());
    print_->setEnabled(!all.isEmpty());
    // In a compact window with loaded entries and no bar to show, the toolbar would be an empty
    // strip; hiding its place also removes the margin of 16 above it.
    toolbarPlace_->setVisible(!compact_ || showBar || !entriesLoaded());
}

// Filters the entries and shows exactly one of four things: the cards, the table, the "no rows"
// state or the "nothing found" state.
void SiteLogScreen::refreshRows() {
    const QList<WorkEntry> all = allEntries();
    const bool active = !query_.trimmed().isEmpty() || person_.has_value();
    QList<WorkEntry> shown;
    for (const WorkEntry& e : all)
        if (siteLogMatches(e, query_, person_)) shown << e;
    // Kept for resizeEvent, which needs to know whether rows are on display without filtering
    // again.
    shown_ = shown;
    // An active filter decides between the two empty states. With 5 entries and a query that fits
    // none of them, noMatch_ appears; with no entries and no filter, empty_ does.
    noMatch_->setVisible(shown.isEmpty() && active);
    empty_->setVisible(shown.isEmpty() && !active);
    const bool table = !shown.isEmpty() && asTable();
    const bool cards = !shown.isEmpty() && !table;
    SiteLogActions actions{.edit = [this](const WorkEntry& e) { editEntry(e); },
                           .duplicate = [this](const WorkEntry& e) { duplicateEntry(e); },
                           .remove = [this](const WorkEntry& e) { deleteEntry(e); },
                           .open = [this](const WorkEntry& e) { openEntry(e); }};
    // Each view is created the first time it is needed and then kept, so switching back only hides
    // and shows it. The actions are handed over just this once; they capture this, and the view is
    // a child of the screen.
    if (cards && !cards_) {
        cards_ = new SiteLogCards(watcher_.container(), actions, rowsView_);
        static_cast<QVBoxLayout*>(rowsView_->layout())->addWidget(cards_);
    }
    if (table && !table_) {
        table_ = new SiteLogTable(watcher_.container(), actions, tableHolder_);
        tableHolder_->layout()->addWidget(table_);
        // The table's height can change without a call to refreshRows; eventFilter uses these
        // events to fit the area again.
        table_->installEventFilter(this);
        tableHolder_->installEventFilter(this);
    }
    if (cards_) {
        // A hidden view is not updated and may hold old entries. It gets the current ones here
        // before it is shown again, so a change of view has to go through this method.
        if (cards) cards_->setEntries(shown);
        cards_->setVisible(cards);
    }
    if (table_ && table) table_->setEntries(shown);
    // Has to come before fitTableArea(), which returns at once while the area is hidden.
    tableArea_->setVisible(table);
    fitTableArea();
}

// Gives the table area the right width and a fixed height. It can be called at any time: before
// the table exists, or while the area is hidden, it does nothing.
void SiteLogScreen::fitTableArea() {
    if (!table_ || tableArea_->isHidden()) return;
    // From 900 the table takes the room there is; narrower, an area 900 wide
    // that scrolls sideways holds it.
    const bool wide = ResponsiveContext::fitsTable(this);
    if (wide) {
        // setFixedWidth below sets both the minimum and the maximum, so both have to be released
        // when the window becomes wide again.
        tableHolder_->setMinimumWidth(0);
        tableHolder_->setMaximumWidth(QWIDGETSIZE_MAX);
    } else {
        tableHolder_->setFixedWidth(900);
    }
    // Room for the scroll bar is added only when it will be needed; otherwise it would cover the
    // bottom of the last row. With a viewport 600 wide, a table 400 high and a bar of 14, the area
    // becomes 414 high; in a wide window it is 400.
    const bool sideways = !wide && tableArea_->viewport()->width() < 900;
    const int bar = sideways ? tableArea_->horizontalScrollBar()->sizeHint().height() : 0;
    tableArea_->setFixedHeight(table_->sizeHint().height() + bar);
}

// Fits the area when the table or its holder changes size or asks for a new layout. The event is
// only observed: the base class decides the result, so the widget still receives it.
bool SiteLogScreen::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == table_ || watched == tableHolder_) &&
        (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize))
        fitTableArea();
    return QWidget::eventFilter(watched, event);
}

void SiteLogScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const bool compact = ResponsiveContext::isCompact(this);
    // Crossing the compact limit affects the header, the toolbar and the rows. refresh() ends in
    // refreshRows(), which already calls fitTableArea(), hence the early return.
    if (compact != compact_) {
        compact_ = compact;
        refresh();
        return;
    }
    // Catches the automatic change between cards and table as the width passes the limit; after an
    // explicit choice asTable() no longer depends on the width. Without rows the area is hidden
    // anyway, and the test for an empty shown_ avoids a needless refresh at each resize step.
    if (!shown_.isEmpty() && asTable() != tableArea_->isVisible()) {
        refreshToolbar();
        refreshRows();
    }
    fitTableArea();
}

// From here on asTable() follows this choice at any width. The header shows nothing that depends
// on the view, so it is not refreshed.
void SiteLogScreen::setViewChoice(bool table) {
    viewChoice_ = table;
    refreshToolbar();
    refreshRows();
}

// Leaves filterOpen_ as it is: in a compact window a bar opened with the toggle stays open, while
// one visible only because of a filter disappears.
void SiteLogScreen::clearFilters() {
    query_.clear();
    person_.reset();
    refresh();
}

void SiteLogScreen::goNew() {
    watcher_.container().read(goRouterProvider)->goNamed(u"entryNewOnSite"_s, {{u"siteId"_s, siteId_}});
}

void SiteLogScreen::editEntry(const WorkEntry& entry) {
    watcher_.container().read(goRouterProvider)->goNamed(u"entryEdit"_s,
                                                         {{u"siteId"_s, siteId_}, {u"entryId"_s, entry.id}});
}

// Starts the coroutine and returns at once. The entry is copied into it, so the reference passed
// in need not last any longer than this call.
void SiteLogScreen::deleteEntry(const WorkEntry& entry) {
    async::spawn(runDelete(QPointer<SiteLogScreen>(this), &watcher_.container(), entry), u"row delete failed"_s,
                 u"sites"_s);
}

void SiteLogScreen::duplicateEntry(const WorkEntry& entry) {
    async::spawn(runDuplicate(QPointer<SiteLogScreen>(this), &watcher_.container(), entry, year_),
                 u"row duplicate failed"_s, u"sites"_s);
}

// The edit callback can be called after the screen is gone. It therefore holds a QPointer and its
// own copy of the entry, and does nothing once the screen has been destroyed.
void SiteLogScreen::openEntry(const WorkEntry& entry) {
    QPointer<SiteLogScreen> self = this;
    auto edit = [self, entry] {
        if (self) self->editEntry(entry);
    };
    async::spawn(showEntryDetails(watcher_.container(), this, entry, edit, siteId_), u"row sheet failed"_s,
                 u"sites"_s);
}

void SiteLogScreen::renameSite() {
    // *site_ below needs a value, and the site can still be loading or already be gone.
    if (!site_) return;
    async::spawn(runRename(QPointer<SiteLogScreen>(this), &watcher_.container(), *site_), u"site rename failed"_s,
                 u"sites"_s);
}

void SiteLogScreen::deleteSite() {
    async::spawn(runDeleteSite(QPointer<SiteLogScreen>(this), &watcher_.container(), siteId_),
                 u"site delete failed"_s, u"sites"_s);
}

void SiteLogScreen::newColumn() {
    async::spawn(showColumnDialog(watcher_.container(), this), u"column dialog failed"_s, u"columns"_s);
}

void SiteLogScreen::preview() {
    auto& c = watcher_.container();
    const auto company = c.read(companyStreamProvider);
    // The company is not passed on to the preview, yet the page opens only once it has been
    // loaded. Until then the call does nothing.
    if (!site_ || !company.hasValue()) return;
    async::spawn(runPreview(QPointer<SiteLogScreen>(this), &c, *site_), u"site preview failed"_s, u"sites"_s);
}

void SiteLogScreen::print() {
    auto& c = watcher_.container();
    const auto company = c.read(companyStreamProvider);
    if (!site_ || !company.hasValue()) return;
    // Prints the site's entries in full and not shown_, so an active filter has no effect on
    // paper. requireValue() relies on the hasValue() test above.
    async::spawn(runPrint(QPointer<SiteLogScreen>(this), &c, *site_, company.requireValue(), allEntries()),
                 u"site print failed"_s, u"sites"_s);
}

// Rebuilds the menu just before it opens. Its button is visible only with a loaded site and the
// right to manage the team, as set in refreshHeader, so the entries do not test this again.
void SiteLogScreen::fillMenu() {
    const AppL10n l10n = watcher_.read(appL10nProvider);
    menu_->clear();
    // Returns the action so that the caller can disable it, as is done for preview and print while
    // the entries are loading. The screen is the context object, so the connection ends with it.
    auto add = [this](const QString& icon, const QString& text, auto&& run, ui::ColorRole role = ui::ColorRole::onSurfaceVariant) {
        auto* action = menu_->addAction(ui::symbolIcon(icon, role), text);
        connect(action, &QAction::triggered, this, run);
        return action;
    };
    // The compact layout hides the view switch and the print button of the toolbar, so both are
    // offered here, together with the preview.
    if (compact_) {
        // Label and icon name the view to switch to, not the current one: while the table is
        // shown, the entry offers cards.
        const bool table = asTable();
        add(table ? u"view_agenda"_s : u"table_rows"_s,
            table ? l10n.pick(u"Als Karten anzeigen"_s, u"Show as cards"_s, u"Shfaq si karta"_s)
                  : l10n.pick(u"Als Tabelle anzeigen"_s, u"Show as table"_s, u"Shfaq si tabelë"_s),
            [this] { setViewChoice(!asTable()); });
        const bool loaded = entriesLoaded();
        add(u"description"_s, l10n.pick(u"Vorschau"_s, u"Preview"_s, u"Parapamje"_s), [this] { preview(); })
            ->setEnabled(loaded);
        add(u"print"_s, l10n.pick(u"Drucken"_s, u"Print"_s, u"Printo"_s), [this] { print(); })->setEnabled(loaded);
        menu_->addSeparator();
    }
    add(u"edit"_s, l10n.pick(u"Baustelle umbenennen"_s, u"Rename site"_s, u"Riemërto punishten"_s),
        [this] { renameSite(); });
    // Depends on the width alone, not on the view: the entry is offered in a narrow window even
    // when the table was chosen there, and is absent in a wide one.
    if (!ResponsiveContext::fitsTable(this))
        add(u"view_column"_s, l10n.pick(u"Neue Spalte"_s, u"New column"_s, u"Kolonë e re"_s), [this] { newColumn(); });
    add(u"delete"_s, l10n.pick(u"Baustelle löschen"_s, u"Delete site"_s, u"Fshi punishten"_s), [this] { deleteSite(); },
        ui::ColorRole::error);
}
