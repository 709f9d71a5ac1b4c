#pragma once

#include "features/auth/domain/app_user.h"
#include "state/container.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QVBoxLayout;

// The start page, chosen by the signed-in account's role: the platform
// console for an administrator, the foreman console for a foreman,
// otherwise the worker's home (a greeting, this
// month's figures and the latest entries, quotes and sheets).
class HomeHubScreen : public QWidget {
    Q_OBJECT
public:
    enum class Page { workerHome, foremanConsole, platformConsole };

    explicit HomeHubScreen(state::ProviderContainer& container, QWidget* parent = nullptr);

    // Figure tiles per line of "Mein Monat" for an available width.
    static int tilesPerLine(double availableWidth);
    static Page pageOf(const std::optional<AppUser>& user);

    Page shownPage() const { return shown_; }
    QWidget* page() const { return page_; }

private:
    void showPageOfRole();

    state::Watcher watcher_;
    QVBoxLayout* layout_;
    QPointer<QWidget> page_;
    Page shown_ = Page::workerHome;
    bool switchPosted_ = false;
};
