/*
 * Runs the dialog that adds or edits a column, and the prompt that deletes one. Submitting checks
 * the input and starts a detached coroutine, which calls the controller and reports back through a
 * QPointer, because the dialog may be destroyed while the save runs. The buttons depend on two
 * things, the dialog's own busy flag and the controller's loading status. Visible texts are set in
 * one method, so a language change can redo them all.
 */
#include "features/columns/presentation/column_dialogs.h"

#include "async/task.h"
#include "core/l10n/providers.h"
#include "core/widgets/confirm_dialog.h"
#include "features/columns/presentation/columns_controller.h"
#include "log/developer_log.h"
#include "ui/controls.h"
#include "ui/snack_bar.h"
#include "ui/text.h"

#include <QCoro/QCoroSignal>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

}  // namespace

// The widgets are built before the watchers are registered, because the watcher callbacks use
// them. Labels and buttons are created with empty texts, which retext fills.
ColumnDialog::ColumnDialog(state::ProviderContainer& container, QWidget* parent, std::optional<CustomColumn> column)
    : ui::AppDialog(parent), watcher_(container), column_(std::move(column)) {
    setObjectName(u"columnDialog"_s);
    auto* content = new QWidget(this);
    content->setFixedWidth(360);
    auto* column1 = new QVBoxLayout(content);
    column1->setContentsMargins(0, 0, 0, 0);
    column1->setSpacing(0);
    fieldLabel_ = new ui::Text({}, ui::TextRole::labelLarge, content);
    column1->addWidget(fieldLabel_);
    column1->addSpacing(6);
    label_ = new QLineEdit(content);
    label_->setText(column_ ? column_->label : QString());
    // Enter follows the same condition as the Save button, so it does nothing while an operation
    // runs.
    connect(label_, &QLineEdit::returnPressed, this, [this] {
        if (save_->isEnabled()) submit();
    });
    column1->addWidget(label_);
    column1->addSpacing(16);
    // The order of the segments is a contract: index 0 is text and index 1 is number, both in
    // chosenType and in retext.
    type_ = new ui::SegmentedButton({{u"Text"_s, u"short_text"_s}, {u"Zahl"_s, u"tag"_s}}, content);
    type_->setSelected(column_ && column_->type == CustomColumnType::number ? 1 : 0);
    column1->addWidget(type_);
    error_ = new ui::Text({}, ui::TextRole::bodySmall, content);
    error_->setColorRole(ui::ColorRole::error);
    error_->setObjectName(u"columnError"_s);
    error_->setContentsMargins(0, 12, 0, 0);
    error_->hide();
    column1->addWidget(error_);
    body()->addWidget(content);

    cancel_ = addAction(ui::ButtonVariant::text, {}, QDialog::Rejected);
    save_ = ui::makeButton(ui::ButtonVariant::filled, {});
    connect(save_, &QPushButton::clicked, this, &ColumnDialog::submit);
    addActionWidget(save_);
    // QDialog clicks a default button when Enter is pressed. With that switched off for both
    // buttons, Enter in the label field reaches submit only through returnPressed and cannot
    // trigger Cancel.
    save_->setDefault(false);
    save_->setAutoDefault(false);
    cancel_->setAutoDefault(false);

    watcher_.watch(appL10nProvider, [this](const AppL10n&) { retext(); });
    watcher_.watch(columnsControllerProvider, [this](const GuardedController::Status&) { updateBusy(); });
    label_->setFocus();
}

CustomColumnType ColumnDialog::chosenType() const {
    return type_->selected() == 1 ? CustomColumnType::number : CustomColumnType::text;
}

void ColumnDialog::retext() {
    const AppL10n l10n = watcher_.read(appL10nProvider);
    setTitle(column_ ? l10n.pick(u"Spaltenname"_s, u"Column name"_s, u"Emri i kolonës"_s)
                     : l10n.pick(u"Neue Spalte"_s, u"New column"_s, u"Kolonë e re"_s));
    fieldLabel_->setText(l10n.pick(u"Spaltenname"_s, u"Column name"_s, u"Emri i kolonës"_s));
    label_->setAccessibleName(fieldLabel_->sourceText());
    type_->segment(0)->setText(l10n.pick(u"Text"_s, u"Text"_s, u"Tekst"_s));
    type_->segment(1)->setText(l10n.pick(u"Zahl"_s, u"Number"_s, u"Numër"_s));
    cancel_->setText(l10n.pick(u"Abbrechen"_s, u"Cancel"_s, u"Anulo"_s));
    save_->setText(l10n.pick(u"Speichern"_s, u"Save"_s, u"Ruaj"_s));
    error_->setText(l10n.somethingWentWrong());
}

void ColumnDialog::updateBusy() {
    // The busy flag covers this dialog's own save; the controller status also covers operations
    // that were started elsewhere.
    const bool loading = busy_ || watcher_.read(columnsControllerProvider).isLoading();
    save_->setEnabled(!loading);
    cancel_->setEnabled(!loading);
}

void ColumnDialog::submit() {
    // A second submit during a save is dropped here, whichever way it was triggered.
    if (busy_) return;
    const QString label = label_->text().trimmed();
    // Input such as "   " trims to an empty label. Returning before the busy flag is set leaves
    // the dialog usable.
    if (label.isEmpty()) return;
    busy_ = true;
    error_->hide();
    updateBusy();
    // Everything the save needs is read from the widgets now and passed by value, so the coroutine
    // does not go back to them later.
    auto task = run(QPointer<ColumnDialog>(this), &watcher_.container(), column_, label, chosenType());
    async::spawn(std::move(task), u"column save failed"_s, u"columns"_s);
}

// The flag has to be cleared before updateBusy, which would otherwise keep both buttons disabled.
// The input widgets are left alone.
void ColumnDialog::failed() {
    busy_ = false;
    error_->show();
    updateBusy();
}

// Static, so that no `this` is used after a suspension. The container is a plain pointer and must
// outlive the run.
QCoro::Task<void> ColumnDialog::run(QPointer<ColumnDialog> self, state::ProviderContainer* container,
                                    std::optional<CustomColumn> column, QString label, CustomColumnType type) {
    auto& controller = container->read(columnsControllerProvider.notifier());
    bool ok = false;
    if (column) {
        // The patch leaves sortIndex unset, so an edited column keeps its place in the list.
        const CustomColumn changed = column->copyWith({.label = label, .type = type});
        auto task = controller.save(changed);
        ok = co_await std::move(task);
    } else {
        auto task = controller.add(label, type);
        ok = co_await std::move(task);
    }
    // The dialog may have been destroyed during the await. The save has finished by then, and only
    // its outcome goes unreported.
    if (!self) co_return;
    if (ok) {
        self->busy_ = false;
        self->accept();
    } else {
        self->failed();
    }
}

QCoro::Task<void> showColumnDialog(state::ProviderContainer& container, QWidget* parent,
                                   std::optional<CustomColumn> column) {
    // `parent` must not be null, since its window is looked up to own the dialog.
    QPointer<ColumnDialog> dialog = new ColumnDialog(container, parent->window(), std::move(column));
    dialog->open();
    // finished is emitted for accepting and rejecting alike, so callers do not learn which of the
    // two happened.
    co_await qCoro(dialog.data(), &QDialog::finished);
    // The owning window may already have deleted the dialog, hence the check. deleteLater is used
    // because the coroutine may resume while the dialog is still emitting its signal.
    if (dialog) dialog->deleteLater();
}

QCoro::Task<void> confirmDeleteColumn(state::ProviderContainer& container, QWidget* parent, CustomColumn column) {
    // The parent can disappear while the question is open or the deletion runs; the failure
    // message is then skipped.
    QPointer<QWidget> anchor = parent;
    const AppL10n l10n = container.read(appL10nProvider);
    auto ask = askConfirmation(parent, l10n, l10n.pick(u"Spalte löschen"_s, u"Delete column"_s, u"Fshi kolonën"_s),
                               column.label, l10n.pick(u"Löschen"_s, u"Delete"_s, u"Fshi"_s), true);
    const bool yes = co_await std::move(ask);
    if (!yes) co_return;
    // The controller lives while the deletion runs, whoever else listens.
    auto keep = container.listen(columnsControllerProvider, [](const GuardedController::Status&) {});
    auto task = container.read(columnsControllerProvider.notifier()).remove(column.id);
    const bool ok = co_await std::move(task);
    // The language is read again here, so the message follows a change made since the question was
    // asked.
    if (!ok && anchor) ui::showSnackBar(anchor, container.read(appL10nProvider).somethingWentWrong());
}
