/*
 * Switches a record editor between its spinner, form, not-found and error pages and keeps the save
 * button in step. The show methods go through showPage, which enables saving only while the form
 * is current and nothing is being saved. An editor feeds settle with the state of its data until
 * the form or the not-found page is reached, after which further calls do nothing.
 */
#include "core/widgets/editor_page.h"

#include "core/widgets/button_busy_ring.h"
#include "core/widgets/error_view.h"
#include "core/widgets/number_input.h"
#include "core/widgets/page_header.h"
#include "ui/buttons.h"
#include "ui/progress.h"
#include "ui/snack_bar.h"
#include "ui/text.h"

#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

EditorPage::EditorPage(state::ProviderContainer& container, Options options, QWidget* parent)
    : QStackedWidget(parent), container_(container), options_(std::move(options)) {
    title_ = new ui::Text({}, ui::TextRole::headlineSmall);
    title_->setWordWrap(options_.titleWraps);
    save_ = ui::makeButton(ui::ButtonVariant::filled, {}, u"check"_s, 18);
    save_->setObjectName(options_.saveName);
    if (options_.busyRing) ring_ = new ButtonBusyRing(save_, 16);
    connect(save_, &QPushButton::clicked, this, [this] {
        if (!busy_ && showsForm() && options_.onSave) options_.onSave();
    });
    QList<QWidget*> actions = options_.actions;
    if (options_.saveInHeader) actions << save_;
    // The header is the editor's to place (and goes with the page if it never is).
    header_ = new PageHeader({.title = title_, .onBack = options_.onBack, .actions = actions});

    spinnerPage_ = new QWidget(this);
    auto* column = new QVBoxLayout(spinnerPage_);
    if (options_.spinner.margins) column->setContentsMargins(*options_.spinner.margins);
    auto* spinner = new ui::CircularProgress(options_.spinner.diameter, options_.spinner.stroke, spinnerPage_);
    spinner->setObjectName(u"editorSpinner"_s);
    if (options_.spinner.stretchAbove || options_.spinner.stretchBelow) {
        column->addStretch(options_.spinner.stretchAbove);
        column->addWidget(spinner, 0, Qt::AlignHCenter);
        column->addStretch(options_.spinner.stretchBelow);
    } else {
        column->addWidget(spinner, 0, Qt::AlignCenter);
    }
    addWidget(spinnerPage_);
    if (options_.notFound) {
        notFound_ = options_.notFound;
        addWidget(notFound_);
    }
    setCurrentWidget(spinnerPage_);
    // The spinner was made current without showPage, so the button is switched off by hand.
    save_->setEnabled(false);
}

EditorPage::~EditorPage() {
    // A header with a parent is deleted by that parent, and the guarded pointer is null if this
    // has already happened; only one that was never placed is left to delete.
    if (header_ && !header_->parentWidget()) delete header_.data();
}

void EditorPage::setTexts(const AppL10n& l, const QString& title) {
    title_->setText(title);
    header_->setBackTooltip(l.pick(u"Zurück"_s, u"Back"_s, u"Prapa"_s));
    const QString save = l.pick(u"Speichern"_s, u"Save"_s, u"Ruaj"_s);
    save_->setText(save);
    save_->setAccessibleName(save);
    // The ring's position depends on the width of the text, which has just changed.
    if (ring_) ring_->place();
}

void EditorPage::setForm(QWidget* form) {
    QWidget* old = form_;
    // Asked before form_ changes, because showsForm compares the current page with form_.
    const bool shown = showsForm();
    form_ = form;
    addWidget(form_);
    // A first form is only added; the page shown stays until showForm is called.
    if (!old) return;
    // The new form is made current before the old one leaves the stack, otherwise the stack would
    // pick another page itself.
    if (shown) setCurrentWidget(form_);
    removeWidget(old);
    old->deleteLater();
}

void EditorPage::showPage(QWidget* page) {
    setCurrentWidget(page);
    // Must follow the switch, as showsForm looks at the current page.
    save_->setEnabled(!busy_ && showsForm());
}

void EditorPage::showSpinner() { showPage(spinnerPage_); }

void EditorPage::showForm() {
    settled_ = true;
    showPage(form_);
}

void EditorPage::showNotFound() {
    settled_ = true;
    if (!notFound_) {
        // Without a given page or a maker, an empty widget stands in.
        notFound_ = options_.makeNotFound ? options_.makeNotFound() : new QWidget;
        addWidget(notFound_);
    }
    showPage(notFound_);
    // Nothing to save: no form, never a blank record.
    save_->hide();
}

void EditorPage::showError(std::exception_ptr error, std::function<void()> retry) {
    if (!error_) {
        error_ = new ErrorView(container_, error, [this] {
            showSpinner();
            // Calls the stored member rather than the parameter, so the one error view, reused for
            // later errors, runs the latest retry.
            if (retry_) retry_();
        }, this);
        addWidget(error_);
    } else {
        error_->setError(error);
    }
    retry_ = std::move(retry);
    showPage(error_);
}

void EditorPage::settle(const Awaited& awaited, const std::function<bool()>& make) {
    if (settled_) return;
    if (awaited.ready) {
        // Set before make runs, so a further settle call from within it returns at once and no
        // second draft is made. If make answers true, setForm must have been called by then, since
        // showForm switches to form_.
        settled_ = true;
        if (make()) showForm();
        else showNotFound();
        return;
    }
    // An error during a running read falls through to the spinner, as the read may still succeed.
    if (awaited.error && !awaited.loading) {
        showError(awaited.error, awaited.retry);
        return;
    }
    showSpinner();
}

void EditorPage::setBusy(bool busy) {
    // A plain flag, not a count: the first false ends the busy state however many times true was
    // set.
    busy_ = busy;
    save_->setEnabled(!busy && showsForm());
    if (ring_) ring_->setSpinning(busy, u"check"_s, 18);
    if (options_.onBusy) options_.onBusy(busy);
}

// Installs the editor's top-level layout, so the editor must not have one yet.
void EditorPage::fill(QWidget* editor) {
    auto* column = new QVBoxLayout(editor);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(this);
}

bool EditorPage::numbersRead(const AppL10n& l10n, QWidget* within) {
    if (!NumberInput::firstInvalidIn(within)) return true;
    toast(NumberInput::fixMarkedFields(l10n));
    return false;
}

void EditorPage::toast(const QString& text) {
    ui::hideSnackBars(this);
    ui::showSnackBar(this, text);
}

QString EditorPage::genericError(const AppL10n& l) {
    return l.somethingWentWrong();
}

bool EditorPage::showsError() const {
    // The cast to the base class needs ErrorView's full definition, which the header only
    // forward-declares.
    return error_ && currentWidget() == static_cast<const QWidget*>(error_);
}
