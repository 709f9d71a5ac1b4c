/*
 * Shows the custom columns as a list of rows and passes clicks on to the dialogs and the columns
 * controller. The columns stream fills columns_ and failed_, then render matches row widgets to
 * columns by id; a language change reaches the same render through retext. The click handlers do
 * not reorder or remove rows themselves: they spawn a dialog or a move, and the list follows when
 * the stream delivers a new value.
 */
#include "features/admin/presentation/columns_panel.h"

#include "async/task.h"
#include "core/l10n/providers.h"
#include "features/admin/presentation/stale_list_notice.h"
#include "features/columns/data/providers.h"
#include "features/columns/presentation/column_dialogs.h"
#include "features/columns/presentation/columns_controller.h"
#include "features/settings/presentation/settings_section.h"
#include "ui/buttons.h"
#include "ui/icons.h"
#include "ui/snack_bar.h"
#include "ui/text.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A 36 x 36 icon button with an 20 px icon, optionally in the error colour.
QToolButton* smallButton(const QString& icon, QWidget* parent, bool danger = false) {
    QToolButton* b = ui::makeIconButton(icon, {}, parent);
    b->setFixedSize(36, 36);
    b->setIconSize(QSize(20, 20));
    if (danger) {
        // The colour comes from a callback that looks up the theme when it is called, not from a
        // colour fixed when the button is made. A disabled button drops the error colour for the
        // faded onSurface one.
        b->setIcon(ui::symbolIcon(icon, [](QIcon::Mode mode) {
            const ui::ColorScheme& s = ui::Theme::of().colorScheme;
            return mode == QIcon::Disabled ? ui::withOpacity(s.onSurface, 0.38) : s.error;
        }));
    }
    return b;
}

// These buttons show only an icon, so the tooltip text is also set as the accessible name.
void setTip(QToolButton* b, const QString& text) {
    b->setToolTip(text);
    b->setAccessibleName(text);
}

}  // namespace

namespace columns_panel_detail {

// Each click passes on column_, the row's own copy of its column, so the connections made here
// stay right when setColumn later gives the row new data. The handlers are called without a check,
// so all three must be set.
ColumnRow::ColumnRow(Handlers handlers, QWidget* parent) : QWidget(parent), handlers_(std::move(handlers)) {
    setObjectName(u"columnRow"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 6, 0, 6);
    row->setSpacing(12);
    icon_ = new ui::IconView(u"short_text"_s, 20, ui::ColorRole::onSurfaceVariant, this);
    row->addWidget(icon_, 0, Qt::AlignVCenter);
    label_ = new ui::Text({}, ui::TextRole::bodyLarge, this);
    label_->setObjectName(u"columnLabel"_s);
    label_->setElide(true);
    // Only the label has a stretch factor: it takes the spare width, and a long name is elided
    // instead of pushing the buttons out.
    row->addWidget(label_, 1);
    up_ = smallButton(u"arrow_upward"_s, this);
    down_ = smallButton(u"arrow_downward"_s, this);
    edit_ = smallButton(u"edit"_s, this);
    delete_ = smallButton(u"delete"_s, this, true);
    for (QToolButton* b : {up_, down_, edit_, delete_}) row->addWidget(b, 0, Qt::AlignVCenter);
    connect(up_, &QToolButton::clicked, this, [this] { handlers_.onMove(column_, -1); });
    connect(down_, &QToolButton::clicked, this, [this] { handlers_.onMove(column_, +1); });
    connect(edit_, &QToolButton::clicked, this, [this] { handlers_.onEdit(column_); });
    connect(delete_, &QToolButton::clicked, this, [this] { handlers_.onDelete(column_); });
}

// Called for new and reused rows alike, so it sets everything that depends on the column, its
// place or the language. With three columns the first can only move down and the last only up; a
// single column is both first and last, and both arrows are disabled.
void ColumnRow::setColumn(const CustomColumn& column, bool first, bool last, const AppL10n& l) {
    column_ = column;
    icon_->setName(column.type == CustomColumnType::number ? u"tag"_s : u"short_text"_s);
    label_->setText(column.label);
    up_->setEnabled(!first);
    down_->setEnabled(!last);
    setTip(up_, l.pick(u"Nach oben"_s, u"Move up"_s, u"Lart"_s));
    setTip(down_, l.pick(u"Nach unten"_s, u"Move down"_s, u"Poshtë"_s));
    setTip(edit_, l.pick(u"Bearbeiten"_s, u"Edit"_s, u"Ndrysho"_s));
    setTip(delete_, l.pick(u"Spalte löschen"_s, u"Delete column"_s, u"Fshi kolonën"_s));
}

}  // namespace columns_panel_detail

using columns_panel_detail::ColumnRow;

ColumnsPanel::ColumnsPanel(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), watcher_(container) {
    setObjectName(u"columnsPanel"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    body_ = new QWidget;
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 12, 0, 0);
    column->setSpacing(0);
    stale_ = new ui::Text({}, ui::TextRole::bodySmall, body_);
    stale_->setObjectName(u"columnsStale"_s);
    stale_->setColorRole(ui::ColorRole::error);
    stale_->setWordWrap(true);
    stale_->hide();
    column->addWidget(stale_);
    // A layout of its own for the rows, so that a row's index in it equals its place in the list.
    // In the outer column the stale notice above would shift the indexes render compares.
    rowsLayout_ = new QVBoxLayout;
    rowsLayout_->setSpacing(0);
    column->addLayout(rowsLayout_);
    empty_ = new ui::Text({}, ui::TextRole::bodySmall, body_);
    empty_->setObjectName(u"noColumns"_s);
    empty_->setColorRole(ui::ColorRole::onSurfaceVariant);
    empty_->setWordWrap(true);
    column->addWidget(empty_);

    add_ = ui::makeButton(ui::ButtonVariant::outlined, {}, u"add"_s, 18);
    add_->setObjectName(u"addColumn"_s);
    connect(add_, &QPushButton::clicked, this, [this] {
        // Spawned because a click handler cannot await the dialog's coroutine.
        async::spawn(showColumnDialog(watcher_.container(), this), u"the column dialog failed"_s, u"admin"_s);
    });
    section_ = new SettingsSection({.icon = u"view_column"_s, .action = add_, .child = body_}, this);
    outer->addWidget(section_);

    // Keeps the controller in use while the panel shows.
    watcher_.watch(columnsControllerProvider, [](const ColumnsController::Status&) {});
    // retext ends in render, so the widgets and the rows layout have to exist before this watch is
    // set up.
    watcher_.watch(appL10nProvider, [this](const AppL10n& l10n) { retext(l10n); });
    watcher_.watch(customColumnsStreamProvider, [this](const state::AsyncValue<QList<CustomColumn>>& value) {
        // A reload and a failed fetch keep the columns there were; a failure
        // says that they may be out of date.
        columns_ = value.valueOr({});
        failed_ = value.hasError();
        stale_->setVisible(failed_);
        render();
    });
}

// Brings the rows in line with columns_ in two passes: the first creates, updates and places one
// row per id, the second removes the rows whose id is gone. Reusing widgets by id keeps a row
// alive across reloads and moves.
void ColumnsPanel::render() {
    if (!rowsLayout_) return;
    const AppL10n l10n = watcher_.read(appL10nProvider);
    QSet<QString> present;
    QList<ColumnRow*> shown;
    for (int i = 0; i < columns_.size(); ++i) {
        const CustomColumn& c = columns_[i];
        // A repeated id is skipped, because rowsById_ holds one widget per id and that widget
        // cannot stand in two places.
        if (present.contains(c.id)) continue;
        present.insert(c.id);
        ColumnRow* row = rowsById_.value(c.id);
        if (!row) {
            // The handlers capture only the panel and get the column as an argument. Capturing c
            // would keep a reference into columns_, which the next stream value replaces.
            row = new ColumnRow({.onMove = [this](const CustomColumn& col, int step) {
                                     async::spawn(move(col, step), u"moving a column failed"_s, u"admin"_s);
                                 },
                                 .onEdit = [this](const CustomColumn& col) {
                                     async::spawn(showColumnDialog(watcher_.container(), this, col),
                                                  u"the column dialog failed"_s, u"admin"_s);
                                 },
                                 .onDelete = [this](const CustomColumn& col) {
                                     async::spawn(confirmDeleteColumn(watcher_.container(), this, col),
                                                  u"deleting a column failed"_s, u"admin"_s);
                                 }},
                                body_);
            rowsById_.insert(c.id, row);
        }
        row->setColumn(c, i == 0, i == columns_.size() - 1, l10n);
        const int at = int(shown.size());
        // The places before `at` are already final, so a known row is found at `at` or later. If
        // the layout holds A, B, C and the new order is C, A, B, then C is found at 2 and moved to
        // 0; A and B now sit at 1 and 2 and stay untouched. A new row has index -1 and is inserted
        // the same way.
        if (rowsLayout_->indexOf(row) != at) {
            rowsLayout_->removeWidget(row);
            rowsLayout_->insertWidget(at, row);
        }
        row->show();
        shown << row;
    }
    // The iterator advances by hand: erase already returns the next entry, so a step in the loop
    // header would skip one.
    for (auto it = rowsById_.begin(); it != rowsById_.end();) {
        if (present.contains(it.key())) {
            ++it;
            continue;
        }
        rowsLayout_->removeWidget(it.value());
        it.value()->hide();
        // Deletion is deferred because a click handler of this very row may still be running. The
        // row leaves the hash right away, so a column that comes back with the same id gets a new
        // widget.
        it.value()->deleteLater();
        it = rowsById_.erase(it);
    }
    shown_ = shown;
    // After a failed fetch an empty list does not prove that there are no columns, so only the
    // stale notice shows then.
    empty_->setVisible(shown.isEmpty() && !failed_);
}

void ColumnsPanel::retext(const AppL10n& l) {
    section_->setTitle(l.pick(u"Eigene Spalten"_s, u"Custom columns"_s, u"Kolona shtesë"_s));
    section_->setSubtitle(l.pick(u"Zusätzliche Felder in jeder Baustellen-Tabelle."_s,
                                 u"Extra fields shown in every site table."_s,
                                 u"Fusha shtesë në çdo tabelë punishteje."_s));
    add_->setText(l.pick(u"Spalte"_s, u"Column"_s, u"Kolonë"_s));
    add_->setAccessibleName(add_->text());
    empty_->setText(l.pick(u"Noch keine eigenen Spalten."_s, u"No custom columns yet."_s, u"Ende pa kolona shtesë."_s));
    stale_->setText(staleListText(l));
    // The tooltips of the rows depend on the language too and are set in setColumn, which render
    // calls for each row shown.
    render();
}

// A refused move is told with the generic error text; the order shown is
// the stored one.
QCoro::Task<void> ColumnsPanel::move(CustomColumn column, int step) {
    // The panel can be destroyed while the move is awaited, for instance when the administration
    // page drops its panels. The guarded pointer turns null then and must be checked before any
    // member is used again. The column is a parameter by value, so the coroutine has its own copy
    // for the whole wait.
    QPointer<ColumnsPanel> self = this;
    auto& container = watcher_.container();
    auto moving = container.read(columnsControllerProvider.notifier()).move(column, step);
    const bool ok = co_await std::move(moving);
    // Success needs no message or redraw here, since the new order arrives through the columns
    // stream.
    if (ok || !self) co_return;
    // Earlier snack bars are dismissed first, so that this message is not held up behind them when
    // several moves are refused in a row.
    ui::hideSnackBars(this);
    ui::showSnackBar(this, container.read(appL10nProvider)
                               .pick(u"Etwas ist schiefgelaufen"_s, u"Something went wrong"_s, u"Diçka shkoi keq"_s));
}
