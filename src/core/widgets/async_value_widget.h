#pragma once

#include "core/widgets/error_view.h"
#include "state/async_value.h"
#include "state/container.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QStackedLayout;
namespace ui {
class CircularProgress;
}

// The three-way view of an asynchronous value, without the value's type:
// the data view, an error view or a spinner, switched with a short fade.
class AsyncValueView : public QWidget {
    Q_OBJECT
public:
    enum class Shown { loading, data, error };

    AsyncValueView(state::ProviderContainer& container, QWidget* dataView, std::function<void()> onRetry,
                   QWidget* parent = nullptr);

    Shown shown() const { return shown_; }
    QWidget* dataView() const { return data_; }
    ErrorView* errorView() const { return error_; }
    ui::CircularProgress* spinner() const { return spinner_; }

protected:
    void showData();
    void showError(std::exception_ptr error);
    void showLoading();

private:
    void switchTo(Shown shown, QWidget* page);

    state::ProviderContainer& container_;
    std::function<void()> onRetry_;
    QStackedLayout* stack_;
    QWidget* data_;
    QWidget* loading_;
    ui::CircularProgress* spinner_;
    ErrorView* error_ = nullptr;
    Shown shown_ = Shown::loading;
};

// Shows an AsyncValue<T>: while it carries data (also while it reloads or
// after an error that kept the last data) the data view, updated in place by
// `render`; otherwise, on an error, the error view with a retry button when
// onRetry is given; otherwise (first load) a spinner. An error never hides
// data that is already there.
//
//   auto* list = new AsyncValueWidget<QList<Site>>(container, sitesView,
//       [sitesView](const QList<Site>& sites) { sitesView->setSites(sites); });
//   list->watch(allSitesProvider);
template <typename T>
class AsyncValueWidget : public AsyncValueView {
public:
    AsyncValueWidget(state::ProviderContainer& container, QWidget* dataView, std::function<void(const T&)> render,
                     std::function<void()> onRetry = {}, QWidget* parent = nullptr)
        : AsyncValueView(container, dataView, std::move(onRetry), parent),
          render_(std::move(render)),
          watcher_(container) {}

    void setValue(const state::AsyncValue<T>& value) {
        if (value.hasValue()) {
            if (render_) render_(value.requireValue());
            showData();
        } else if (value.hasError()) {
            showError(value.error());
        } else {
            showLoading();
        }
    }

    // Follows a stream or future provider for as long as this widget lives.
    void watch(const state::Listenable<state::AsyncValue<T>>& provider) {
        watcher_.watch(provider, [this](const state::AsyncValue<T>& value) { setValue(value); });
    }

private:
    std::function<void(const T&)> render_;
    state::Watcher watcher_;
};
