#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QStackedLayout;

namespace router {

using Params = QHash<QString, QString>;

// What a location resolved to: the route's name (empty when nothing
// matched), the path without the query, and the parameters.
struct RouteMatch {
    QString name;
    QString path;
    Params pathParams;
    Params queryParams;
    bool inShell = false;
    bool found() const { return !name.isEmpty(); }
    // The path with its query, e.g. "/plan/site/s1?month=3&year=2024".
    QString location() const;
};

// The frame of the shell route: stays alive while its child pages change.
class ShellFrame : public QWidget {
public:
    using QWidget::QWidget;
    // Takes ownership of `page` and shows it in place of the previous page,
    // which it deletes later (never at once: navigation may come from it).
    virtual void setPage(QWidget* page) = 0;
    // The location inside the shell changed (also called before the first page).
    virtual void setMatch(const RouteMatch& match) { (void)match; }
};

using ScreenFactory = std::function<QWidget*(const RouteMatch&)>;

// One route. `path` is relative to the parent ("site/:siteId") or absolute
// at the top ("/sign-in"). A shell route has no path and no name: its
// children are shown inside the frame that `shell` makes.
struct Route {
    QString path;
    QString name;
    ScreenFactory screen;
    QList<Route> children;
    std::function<ShellFrame*()> shell;

    static Route shellRoute(std::function<ShellFrame*()> frame, QList<Route> children) {
        Route r;
        r.shell = std::move(frame);
        r.children = std::move(children);
        return r;
    }
};

struct RouterConfig {
    QList<Route> routes;
    QString initialLocation = QStringLiteral("/");
    // Runs synchronously before every navigation and refresh; answers the
    // location to go to instead, or nothing to stay.
    std::function<std::optional<QString>(const RouteMatch& target)> redirect;
    // The page for a location that matches no route.
    ScreenFactory notFound;
    // Answers true while the redirect cannot decide yet (what it reads is
    // still loading): the view then shows an empty page in place of the
    // location's, and the location's page is built by the navigation or
    // refresh that comes once it answers false. The location is kept either
    // way. Unset: every page is built at once.
    std::function<bool()> undecided;
    int redirectLimit = 10;
};

// Matches locations against the route table in declared order, runs the
// redirect, and shows the matched page in its view. Navigation never throws:
// an unknown name or path shows the not-found page.
class Router : public QObject {
    Q_OBJECT
public:
    explicit Router(RouterConfig config, QObject* parent = nullptr);
    ~Router() override;

    // Replaces the current location.
    void go(const QString& location);
    void goNamed(const QString& name, const Params& pathParams = {}, const Params& queryParams = {});
    // The location of a route name with its parameters; empty when the name
    // is not registered or a path parameter is missing.
    QString namedLocation(const QString& name, const Params& pathParams = {}, const Params& queryParams = {}) const;
    // Runs the redirect again for the current location.
    void refresh();

    // Resolves a location against the route table, without redirects.
    RouteMatch match(const QString& location) const;
    const RouteMatch& current() const { return current_; }
    bool hasRoute(const QString& name) const;

    // The widget that shows the current page (made on first call, owned by
    // the caller's widget tree). Before it exists nothing is built.
    QWidget* view();

Q_SIGNALS:
    void locationChanged(const router::RouteMatch& match);

private:
    struct Flat;
    void navigate(QString location);
    void show(const RouteMatch& match);

    RouterConfig config_;
    std::vector<std::unique_ptr<Flat>> flat_;
    RouteMatch current_;
    QString shownLocation_;
    bool navigating_ = false;
    std::optional<QString> pendingLocation_;
    bool refreshPending_ = false;
    QPointer<QWidget> view_;
    QStackedLayout* stack_ = nullptr;
    QPointer<ShellFrame> shell_;
    QPointer<QWidget> page_;
    const Route* shellRoute_ = nullptr;
    bool pageInShell_ = false;
    bool started_ = false;
};

}  // namespace router
