#pragma once

#include "core/l10n/app_l10n.h"
#include "core/widgets/editor_save_gate.h"
#include "core/widgets/page_header.h"
#include "state/async_value.h"
#include "state/container.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QMargins>
#include <QPointer>
#include <QStackedWidget>
#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <utility>

class ButtonBusyRing;
class ErrorView;
class QPushButton;
namespace ui {
class Text;
}

// The frame every editor of a record shares: the page header with its title,
// back button and save button; the pages the editor shows in turn (a spinner
// while what it edits loads, the form, a not-found page for an id that names
// nothing, the load error with a retry); whether a save runs (the save button
// is then off and may spin a ring).
//
// The page is the stack of those pages; the editor places it and the header
// where its layout wants them (the header may also sit inside the form).
// Which record the form edits is decided once, by `settle`: the first time
// what the editor waits for is there, the form or the not-found page shows
// for good, and later values change nothing.
class EditorPage : public QStackedWidget {
    Q_OBJECT
public:
    struct Spinner {
        int diameter = 36;
        qreal stroke = 3;
        // The spinner page's margins; none keeps the style's.
        std::optional<QMargins> margins;
        // Stretches above and below the spinner; both 0 centres it.
        int stretchAbove = 0;
        int stretchBelow = 0;
    };
    struct Options {
        QString saveName;  // the save button's object name
        // Header buttons before the save button.
        QList<QWidget*> actions;
        // Whether the save button sits in the header (else the editor places it).
        bool saveInHeader = true;
        std::function<void()> onBack;
        // A press of the save button; not while a save runs or no form shows.
        std::function<void()> onSave;
        // Whether a long title wraps.
        bool titleWraps = true;
        Spinner spinner;
        // The ring on the save button while a save runs.
        bool busyRing = false;
        // The not-found page: given, or made when first needed.
        QWidget* notFound = nullptr;
        std::function<QWidget*()> makeNotFound;
        // The editor's own part of `setBusy` (photo buttons and the like).
        std::function<void(bool)> onBusy;
    };

    EditorPage(state::ProviderContainer& container, Options options, QWidget* parent = nullptr);
    ~EditorPage() override;

    PageHeader* header() const { return header_; }
    ui::Text* titleText() const { return title_; }
    QPushButton* saveButton() const { return save_; }
    // The header and the save button of editors that place them in the form:
    // none before the form exists.
    PageHeader* formHeader() const { return form_ ? header_.data() : nullptr; }
    QPushButton* formSaveButton() const { return form_ ? save_ : nullptr; }
    ButtonBusyRing* busyRing() const { return ring_; }

    // The title, the back button's tooltip and the save button's text.
    void setTexts(const AppL10n& l10n, const QString& title);

    // The form page, shown by `showForm`. A later form replaces the one
    // before (deleted later; the new one shows if the old one did): take the
    // header and the save button into the new form before.
    void setForm(QWidget* form);
    QWidget* form() const { return form_; }

    void showSpinner();
    void showForm();
    void showNotFound();
    // The load error; the retry shows the spinner, then runs `retry`.
    void showError(std::exception_ptr error, std::function<void()> retry);

    bool showsForm() const { return form_ && currentWidget() == form_; }
    bool showsSpinner() const { return currentWidget() == spinnerPage_; }
    bool showsNotFound() const { return notFound_ && currentWidget() == notFound_; }
    bool showsError() const;
    // The page shown, in the editor's own terms.
    template <typename E>
    E shownAs(E loading, E form, E notFound, E error) const {
        return showsForm() ? form : showsNotFound() ? notFound : showsError() ? error : loading;
    }
    QWidget* spinnerPage() const { return spinnerPage_; }
    QWidget* notFoundView() const { return notFound_; }
    ErrorView* errorView() const { return error_; }

    // What the editor waits for, as it is now.
    struct Awaited {
        bool ready = false;  // everything has a value
        bool loading = false;  // a read runs (an error then is not final)
        std::exception_ptr error;  // the first failure, when not ready
        std::function<void()> retry;  // reads again what failed
    };
    // Whether the form or the not-found page shows for good.
    bool isSettled() const { return settled_; }
    // The one look-up: until settled, shows the spinner or the error; once
    // ready, `make` makes the draft and answers whether the record exists:
    // the form shows then, else the not-found page.
    void settle(const Awaited& awaited, const std::function<bool()>& make);

    bool isBusy() const { return busy_; }
    // While busy the save button is off (it is on only while the form shows)
    // and, with a ring, spins.
    void setBusy(bool busy);

    // Puts the page into `editor`, filling it.
    void fill(QWidget* editor);

    // Runs `task` with the page busy (the photos an editor adds, say); none
    // when the page went meanwhile. Make the task in the call's statement.
    template <typename T>
    QCoro::Task<std::optional<T>> whileBusy(QCoro::Task<T> task) {
        const QPointer<EditorPage> page = this;
        setBusy(true);
        T result = co_await std::move(task);
        if (!page) co_return std::nullopt;
        setBusy(false);
        co_return std::optional<T>(std::move(result));
    }

    // The snack bar of a failed save and the like (it replaces one shown).
    void toast(const QString& text);
    // Whether every number field in `within` reads; if not, says so.
    bool numbersRead(const AppL10n& l10n, QWidget* within);
    static QString genericError(const AppL10n& l10n);

private:
    void showPage(QWidget* page);

    state::ProviderContainer& container_;
    Options options_;
    QPointer<PageHeader> header_;
    ui::Text* title_ = nullptr;
    QPushButton* save_ = nullptr;
    ButtonBusyRing* ring_ = nullptr;
    QWidget* spinnerPage_ = nullptr;
    QWidget* form_ = nullptr;
    QWidget* notFound_ = nullptr;
    ErrorView* error_ = nullptr;
    std::function<void()> retry_;
    bool settled_ = false;
    bool busy_ = false;
};

// The typed part of an editor's frame: the stored-version question and the
// look-up of the edited record in one watched list.
//
// A save goes: nothing while a save runs, the question is open or no form
// shows; then `check` (the editor's own checks: false keeps the page as it is);
// then the question of `EditorSaveGate` for a record that was loaded; then the
// page is busy while `store` runs (an exception counts as a failure) and not
// busy after; then `failed` or `stored` (say so, or leave). When the editor
// goes while the save runs, the answer is `skipped` and nothing of the editor
// or the frame is touched.
template <typename T>
class EditorFrame {
public:
    enum class Saved { skipped, failed, stored };
    struct SaveSteps {
        std::function<bool()> check;
        std::function<QCoro::Task<bool>()> store;
        std::function<void()> failed;
        std::function<void()> stored;
    };

    explicit EditorFrame(typename EditorSaveGate<T>::Options gate) : gate_(std::move(gate)) {}
    EditorFrame(const EditorFrame&) = delete;
    EditorFrame& operator=(const EditorFrame&) = delete;

    void setPage(EditorPage* page) { page_ = page; }
    EditorPage* page() const { return page_; }
    bool isAsking() const { return gate_.isAsking(); }

    // Settles the page on `list`: once it has a value, `make` makes the draft
    // from it and answers whether the record exists; before, the list's error
    // with `retry`.
    void settleOnList(const state::AsyncValue<QList<T>>& list, std::function<void()> retry,
                      const std::function<bool(const QList<T>&)>& make) {
        page_->settle({.ready = list.hasValue(),
                       .loading = list.isLoading(),
                       .error = list.hasError() ? list.error() : nullptr,
                       .retry = std::move(retry)},
                      [&] { return make(list.requireValue()); });
    }
    // The same for the record with `id`: found (then `make` gets it) or missing.
    void settleOn(const state::AsyncValue<QList<T>>& list, const QString& id, std::function<void()> retry,
                  const std::function<void(const T&)>& make) {
        settleOnList(list, std::move(retry), [&](const QList<T>& records) {
            const std::optional<T> stored = listedRecord(records, id);
            if (stored) make(*stored);
            return stored.has_value();
        });
    }

    // Await it from a statement of its own (`auto saving = frame_.save(...);`).
    QCoro::Task<Saved> save(QWidget* editor, AppL10n l10n, std::optional<T> loaded, SaveSteps steps) {
        if (page_->isBusy() || gate_.isAsking() || !page_->showsForm()) co_return Saved::skipped;
        if (steps.check && !steps.check()) co_return Saved::skipped;
        const QPointer<EditorPage> page = page_;
        auto confirming = gate_.confirm(editor, std::move(l10n), std::move(loaded));
        const bool confirmed = co_await std::move(confirming);
        if (!page || !confirmed) co_return Saved::skipped;
        page->setBusy(true);
        bool stored = false;
        try {
            auto storing = steps.store();
            stored = co_await std::move(storing);
        } catch (...) {
            stored = false;
        }
        if (!page) co_return Saved::skipped;
        page->setBusy(false);
        if (const auto& next = stored ? steps.stored : steps.failed) next();
        co_return stored ? Saved::stored : Saved::failed;
    }

private:
    EditorSaveGate<T> gate_;
    EditorPage* page_ = nullptr;
};
