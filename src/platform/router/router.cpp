/*
 * Turns a location string into a page on screen. The constructor flattens the nested route table,
 * match picks an entry from it, navigate lets the redirect change the target until it settles, and
 * show swaps the page in the stacked layout. Requests that reach navigate while navigating_ is set
 * are parked until the current page is shown. current_ is kept even when there is no view, and
 * view builds the page for it on first use.
 */
#include "router/router.h"

#include "async/event_loop.h"
#include "log/developer_log.h"

#include <QStackedLayout>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>

namespace router {

namespace {

QStringList segmentsOf(const QString& path) { return path.split(QLatin1Char('/'), Qt::SkipEmptyParts); }

// An absolute child ignores its parent. Otherwise "/plan" with "site/:siteId" gives
// "/plan/site/:siteId", and an empty or "/" parent gives "/plan" for "plan", without a double
// slash.
QString joinPath(const QString& parent, const QString& child) {
    if (child.startsWith(QLatin1Char('/'))) return child;
    if (parent.isEmpty() || parent == QLatin1String("/")) return QLatin1Char('/') + child;
    return parent + QLatin1Char('/') + child;
}

// Keys are sorted because QHash has no stable order, while navigate and show compare locations as
// text. {year: 2024, month: 3} gives "?month=3&year=2024" whatever the insertion order.
QString encodeQuery(const Params& query) {
    if (query.isEmpty()) return {};
    QStringList keys = query.keys();
    std::sort(keys.begin(), keys.end());
    QStringList parts;
    for (const QString& k : keys)
        parts << QString::fromUtf8(QUrl::toPercentEncoding(k)) + QLatin1Char('=') +
                     QString::fromUtf8(QUrl::toPercentEncoding(query.value(k)));
    return QLatin1Char('?') + parts.join(QLatin1Char('&'));
}

}  // namespace

QString RouteMatch::location() const { return path + encodeQuery(queryParams); }

// A route flattened to its full pattern, in declared (depth-first) order.
struct Router::Flat {
    QString name;
    QStringList pattern;
    // Points into config_.routes, so that list must not be changed once the constructor has filled
    // flat_.
    const Route* route;
    bool inShell;
};

Router::Router(RouterConfig config, QObject* parent) : QObject(parent), config_(std::move(config)) {
    std::function<void(const QList<Route>&, const QString&, bool)> flatten =
        [&](const QList<Route>& routes, const QString& base, bool inShell) {
            for (const Route& r : routes) {
                // A shell adds no path segment: its children keep the same base and are only
                // marked as inShell.
                if (r.shell) {
                    shellRoute_ = &r;
                    flatten(r.children, base, true);
                    continue;
                }
                const QString full = joinPath(base, r.path);
                // A route without a name or a screen cannot be matched itself, but its path still
                // prefixes its children.
                if (!r.name.isEmpty() && r.screen)
                    flat_.push_back(std::make_unique<Flat>(Flat{r.name, segmentsOf(full), &r, inShell}));
                flatten(r.children, full, inShell);
            }
        };
    flatten(config_.routes, QString(), false);
    // No view exists yet, so this runs the redirect and sets current_ without building a page.
    navigate(config_.initialLocation);
}

Router::~Router() {
    // view_ is a QPointer, so it is already null when the widget tree that owned the view has
    // deleted it.
    if (view_) delete view_.data();
}

bool Router::hasRoute(const QString& name) const {
    return std::any_of(flat_.begin(), flat_.end(), [&](const auto& f) { return f->name == name; });
}

RouteMatch Router::match(const QString& location) const {
    const QUrl url(location);
    RouteMatch m;
    QString path = url.path(QUrl::FullyDecoded);
    if (path.isEmpty()) path = QStringLiteral("/");
    const QStringList segments = segmentsOf(path);
    m.path = QLatin1Char('/') + segments.join(QLatin1Char('/'));
    const QUrlQuery query(url);
    for (const auto& [k, v] : query.queryItems(QUrl::FullyDecoded)) m.queryParams.insert(k, v);

    // The first pattern that fits wins, so a literal such as "plan/new" has to be declared before
    // "plan/:id". For "/plan/site/s1", the pattern "plan/site/:siteId" has the same three segments
    // and yields siteId = "s1". When nothing fits, the name stays empty but path and query are
    // kept.
    for (const auto& f : flat_) {
        if (f->pattern.size() != segments.size()) continue;
        Params params;
        bool ok = true;
        for (qsizetype i = 0; i < segments.size() && ok; ++i) {
            const QString& p = f->pattern.at(i);
            if (p.startsWith(QLatin1Char(':')))
                params.insert(p.mid(1), segments.at(i));
            else
                ok = p == segments.at(i);
        }
        if (!ok) continue;
        m.name = f->name;
        m.pathParams = params;
        m.inShell = f->inShell;
        return m;
    }
    return m;
}

QString Router::namedLocation(const QString& name, const Params& pathParams, const Params& queryParams) const {
    auto it = std::find_if(flat_.begin(), flat_.end(), [&](const auto& f) { return f->name == name; });
    if (it == flat_.end()) return {};
    QStringList out;
    for (const QString& p : (*it)->pattern) {
        if (!p.startsWith(QLatin1Char(':'))) {
            out << p;
            continue;
        }
        const QString value = pathParams.value(p.mid(1));
        // An empty value counts as missing: it would leave an empty segment, which segmentsOf
        // drops, and the pattern's length would no longer fit.
        if (value.isEmpty()) return {};
        out << QString::fromUtf8(QUrl::toPercentEncoding(value));
    }
    return QLatin1Char('/') + out.join(QLatin1Char('/')) + encodeQuery(queryParams);
}

void Router::go(const QString& location) { navigate(location); }

void Router::goNamed(const QString& name, const Params& pathParams, const Params& queryParams) {
    const QString location = namedLocation(name, pathParams, queryParams);
    // An unknown name or a missing parameter has no location to navigate to, so the redirect is
    // not run; the unnamed match makes show pick the not-found page.
    if (location.isEmpty()) {
        devlog::write(QStringLiteral("no route named ") + name, QStringLiteral("router"));
        RouteMatch missing;
        missing.path = QLatin1Char('/') + name;
        current_ = missing;
        show(missing);
        Q_EMIT locationChanged(current_);
        return;
    }
    navigate(location);
}

void Router::refresh() {
    if (navigating_) {
        // The redirect (or a page being built) changed what the redirect
        // reads: the location being resolved is resolved again once it is
        // shown. Navigating to the location shown before would undo it.
        refreshPending_ = true;
        return;
    }
    navigate(current_.location());
}

void Router::navigate(QString location) {
    // Only one location is parked, so the last request made during a navigation replaces earlier
    // ones.
    if (navigating_) {
        // A navigation asked for while one resolves (from a redirect or a
        // page being built) runs once the current one is done.
        pendingLocation_ = std::move(location);
        return;
    }
    navigating_ = true;
    RouteMatch target = match(location);
    bool loop = true;
    // The bound is inclusive because the last call only has to confirm the target. With a limit of
    // 10, ten hops may be followed if the eleventh call agrees; an eleventh hop counts as a loop.
    for (int i = 0; i <= config_.redirectLimit; ++i) {
        std::optional<QString> next;
        if (config_.redirect) {
            try {
                next = config_.redirect(target);
            } catch (...) {
                devlog::write(QStringLiteral("redirect failed"), QStringLiteral("router"), std::current_exception());
            }
        }
        // Both sides go through match first, so a redirect to "/plan/" while at "/plan" counts as
        // staying.
        if (!next || match(*next).location() == target.location()) {
            loop = false;
            break;
        }
        target = match(*next);
    }
    if (loop) {
        devlog::write(QStringLiteral("too many redirects at ") + target.path, QStringLiteral("router"));
        target = RouteMatch{QString(), target.path, {}, {}, false};
    }
    current_ = target;
    show(target);
    // Cleared before the signal, so a listener that calls go navigates at once instead of being
    // parked.
    navigating_ = false;
    Q_EMIT locationChanged(current_);
    const bool again = std::exchange(refreshPending_, false);
    // A parked location takes precedence over a parked refresh, since navigating to it runs the
    // redirect anyway.
    if (auto pending = std::exchange(pendingLocation_, std::nullopt)) navigate(*pending);
    else if (again) navigate(current_.location());
}

QWidget* Router::view() {
    // Null again once the owning widget tree has deleted the view; a new view and layout are then
    // built for the same current_.
    if (view_) return view_;
    view_ = new QWidget;
    view_->setObjectName(QStringLiteral("routerView"));
    stack_ = new QStackedLayout(view_);
    stack_->setContentsMargins(0, 0, 0, 0);
    shownLocation_.clear();
    show(current_);
    return view_;
}

void Router::show(const RouteMatch& match) {
    if (!view_) return;
    // A page that the redirect may replace at once is not built: building it
    // (and what it starts loading) would be wasted.
    const bool waiting = config_.undecided && config_.undecided();
    // Matched locations start with "/", so the "?" and "!" keys cannot collide with them. Once
    // undecided answers false the key changes, which forces the real page to be built.
    const QString key = waiting ? QStringLiteral("?")
                                : (match.found() ? match.location() : QStringLiteral("!") + match.path);
    // Going to the location already shown keeps the page and its state; only the shell is told of
    // the match again.
    if (key == shownLocation_ && page_) {
        if (shell_ && match.inShell && !waiting) shell_->setMatch(match);
        return;
    }
    shownLocation_ = key;

    QWidget* page = nullptr;
    const Flat* flat = nullptr;
    // Names in flat_ are never empty, so an unmatched location leaves flat null and falls through
    // to notFound.
    for (const auto& f : flat_)
        if (f->name == match.name) flat = f.get();
    if (waiting) {
        page = new QWidget;
        page->setObjectName(QStringLiteral("routerWaiting"));
    } else {
        try {
            page = flat ? flat->route->screen(match) : (config_.notFound ? config_.notFound(match) : new QWidget);
        } catch (...) {
            devlog::write(QStringLiteral("page failed to build: ") + match.name, QStringLiteral("router"),
                          std::current_exception());
            page = config_.notFound ? config_.notFound(match) : new QWidget;
        }
    }

    // Has to be read before pageInShell_ is overwritten below. The frame deletes its own pages, so
    // removing one here as well would delete it twice.
    QWidget* previousPage = pageInShell_ ? nullptr : page_.data();  // a shell page goes with its frame
    const bool inShell = !waiting && match.inShell && shellRoute_;
    if (inShell) {
        if (!shell_) {
            shell_ = shellRoute_->shell();
            stack_->addWidget(shell_);
        }
        // The frame learns the location before it receives the page that belongs to it.
        shell_->setMatch(match);
        shell_->setPage(page);
        stack_->setCurrentWidget(shell_);
    } else {
        stack_->addWidget(page);
        stack_->setCurrentWidget(page);
        // Reached for waiting pages too, so a shell is dropped while the redirect is undecided and
        // made afresh afterwards.
        if (shell_) {
            // Leaving the shell removes it with its page.
            stack_->removeWidget(shell_);
            shell_->deleteLater();
            shell_.clear();
        }
    }
    if (previousPage && previousPage != page) {
        stack_->removeWidget(previousPage);
        // Later, not now: the navigation may come from a handler of that page.
        previousPage->deleteLater();
    }
    page_ = page;
    pageInShell_ = inShell;
}

}  // namespace router
