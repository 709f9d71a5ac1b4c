/*
 * Fills the placeholder with an error's text and, when given a callback, a retry button. The
 * button goes to the base class as its action and is read back from there; its label and the title
 * are set in the language watcher.
 */
#include "core/widgets/error_view.h"

#include "core/l10n/providers.h"
#include "log/developer_log.h"
#include "ui/buttons.h"
#include "ui/text.h"

#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

QPushButton* makeRetry(bool wanted) {
    return wanted ? ui::makeButton(ui::ButtonVariant::outlined, {}, u"refresh"_s, 18) : nullptr;
}

}  // namespace

QString errorText(std::exception_ptr error) { return error ? devlog::describe(error) : QString(); }

// The base is built before the members, so onRetry is tested for a target before it is moved from.
ErrorView::ErrorView(state::ProviderContainer& container, std::exception_ptr error, std::function<void()> onRetry,
                     QWidget* parent)
    : EmptyState({.icon = u"cloud_off"_s, .message = errorText(error), .action = makeRetry(bool(onRetry))}, parent),
      watcher_(container),
      retry_(qobject_cast<QPushButton*>(action())),
      onRetry_(std::move(onRetry)) {
    if (retry_)
        connect(retry_, &QPushButton::clicked, this, [this] {
            // Calling a copy keeps the callable alive even if retrying destroys this view and
            // onRetry_ with it.
            auto retry = onRetry_;
            retry();
        });
    watcher_.watch(appL10nProvider, [this](const AppL10n& l10n) {
        setTitle(l10n.somethingWentWrong());
        if (retry_) {
            retry_->setText(l10n.pick(u"Erneut versuchen"_s, u"Retry"_s, u"Provo sërish"_s));
            retry_->setAccessibleName(retry_->text());
        }
    });
}

void ErrorView::setError(std::exception_ptr error) { setMessage(errorText(error)); }
