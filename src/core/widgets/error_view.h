#pragma once

#include "core/widgets/empty_state.h"
#include "state/container.h"

#include <exception>
#include <functional>

class QPushButton;

// How a loading failure shows: a cloud-off icon, "Etwas ist schiefgelaufen",
// the error's text and, only with onRetry, a retry button.
class ErrorView : public EmptyState {
    Q_OBJECT
public:
    ErrorView(state::ProviderContainer& container, std::exception_ptr error, std::function<void()> onRetry = {},
              QWidget* parent = nullptr);

    void setError(std::exception_ptr error);
    QPushButton* retryButton() const { return retry_; }

private:
    state::Watcher watcher_;
    QPushButton* retry_;
    std::function<void()> onRetry_;
};

// The text form of an error as it is shown to the user.
QString errorText(std::exception_ptr error);
