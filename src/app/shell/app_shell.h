#pragma once

#include "features/auth/domain/app_user.h"
#include "router/router.h"
#include "routing/app_route.h"
#include "state/container.h"

#include <QPointer>
#include <QStringList>

#include <optional>

class AppL10n;
class QHBoxLayout;
class QVBoxLayout;

// One navigation entry of the shell.
struct NavItem {
    QString icon;
    QString label;
    AppRoute route;
    QStringList prefixes;
    bool operator==(const NavItem&) const = default;
};

// A group of entries; an empty title has no caption.
struct NavSection {
    QList<NavItem> items;
    QString title;
};

// What the bottom bar shows: its entries, whether a More entry follows, the
// sections of the More sheet, and which entry is selected (the index of the
// More entry is items.size()).
struct BottomBarModel {
    QList<NavItem> items;
    bool hasMore = false;
    QList<NavSection> more;
    int selected = 0;
};

namespace shell_parts {
class Rail;
class TopBar;
class BottomBar;
class ViewingFirmBar;
}  // namespace shell_parts

// The frame around every signed-in page: a side rail from 1080 wide, else a
// top bar with the firm name and a bottom navigation bar; a band while an
// operator views another firm.
class AppShell : public router::ShellFrame {
    Q_OBJECT
public:
    explicit AppShell(state::ProviderContainer& container, QWidget* parent = nullptr);

    static QList<NavSection> sectionsFor(const AppL10n& l10n, const std::optional<AppUser>& user, bool viewingOtherFirm);
    static bool isCurrent(const NavItem& item, const QString& location);
    static BottomBarModel bottomBarFor(const QList<NavSection>& sections, const QString& location);

    void setPage(QWidget* page) override;
    void setMatch(const router::RouteMatch& match) override;

    bool isWide() const { return wide_; }
    QWidget* page() const { return page_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void updateLayout();
    void go(AppRoute route);

    state::Watcher watcher_;
    QString location_;
    bool wide_ = false;
    bool viewing_ = false;
    QPointer<QWidget> page_;
    QVBoxLayout* pageHolder_;
    shell_parts::Rail* rail_;
    shell_parts::TopBar* topBar_;
    shell_parts::BottomBar* bottomBar_;
    shell_parts::ViewingFirmBar* viewingBar_;
};
