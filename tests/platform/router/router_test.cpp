/*
 * Drives a router through one shared table of nested routes and checks what it reports and which
 * widgets it shows. A location is matched to a route, passed through the redirect, and then turned
 * into a page, inside a shell frame for routes below the shell. The page builders put the match
 * into a label's text and give it a fixed object name, so tests find pages in the view and read
 * back what was matched. Replaced widgets may be deleted late, so tests drain the event loop
 * before they count them.
 */
#include "router/router.h"
#include "support/event_loop.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QVBoxLayout>

using namespace router;

namespace {

// Encodes the match as "name|siteId|year". Absent parameters become empty strings, so an offer
// page without a query reads "offerDetail||".
QWidget* labelled(const RouteMatch& m) {
    auto* l = new QLabel(m.name + "|" + m.pathParams.value("siteId") + "|" + m.queryParams.value("year"));
    l->setObjectName(QStringLiteral("page"));
    return l;
}

// Shell that counts its constructions, so a test can tell a kept frame from a rebuilt one. The
// counter is shared by the whole program: a test that reads it must reset it first.
struct Frame : ShellFrame {
    static inline int made = 0;
    Frame() {
        ++made;
        // Constructed with the frame as parent, the layout installs itself; setPage() relies on
        // layout() not being null.
        new QVBoxLayout(this);
    }
    void setPage(QWidget* page) override {
        // The old page stays a child of the frame until the event loop runs, so for that time a
        // search can find two pages.
        if (current) current->deleteLater();
        current = page;
        layout()->addWidget(page);
    }
    // Clears itself when the page is deleted, so setPage() does not touch a dead widget.
    QPointer<QWidget> current;
};

// The order of siblings matters because the first match wins: "new" stands before ":offerId",
// otherwise "/offers/new" would open the detail page of an offer called "new". Child paths are
// relative to their parent, so "row/:entryId" is reached as "/plan/site/s1/row/e9".
RouterConfig table(std::function<std::optional<QString>(const RouteMatch&)> redirect = {}) {
    RouterConfig c;
    c.routes = {
        Route{"/sign-in", "signIn", labelled, {}, {}},
        Route::shellRoute([] { return new Frame; },
                          {Route{"/",
                                 "home",
                                 labelled,
                                 {Route{"plan",
                                        "planMonths",
                                        labelled,
                                        {Route{"row", "entryNew", labelled, {}, {}},
                                         Route{"site/:siteId", "site", labelled,
                                               {Route{"row/:entryId", "entryEdit", labelled, {}, {}}}, {}}},
                                        {}},
                                  Route{"offers",
                                        "offerMonths",
                                        labelled,
                                        {Route{"new", "offerNew", labelled, {}, {}},
                                         Route{":offerId/edit", "offerEdit", labelled, {}, {}},
                                         Route{":offerId", "offerDetail", labelled, {}, {}}},
                                        {}}},
                                 {}}}),
    };
    c.redirect = std::move(redirect);
    // Uses the same object name as the real pages, so one search finds whichever is shown.
    c.notFound = [](const RouteMatch&) {
        auto* l = new QLabel(QStringLiteral("not found"));
        l->setObjectName(QStringLiteral("page"));
        return l;
    };
    return c;
}

}  // namespace

TEST(RouterTest, MatchesInDeclaredOrderWithParameters) {
    Router r(table());
    struct Case {
        QString location, name;
        Params path;
    };
    // An empty name stands for no match. "/plan/site" is such a case, as its parameter segment is
    // missing, while a trailing slash as in "/offers/o1/" makes no difference.
    const Case cases[] = {
        {"/", "home", {}},
        {"/plan", "planMonths", {}},
        {"/plan/row", "entryNew", {}},
        {"/plan/site/s1", "site", {{"siteId", "s1"}}},
        {"/plan/site/s1/row/e9", "entryEdit", {{"siteId", "s1"}, {"entryId", "e9"}}},
        {"/offers/new", "offerNew", {}},
        {"/offers/o1/edit", "offerEdit", {{"offerId", "o1"}}},
        {"/offers/o1", "offerDetail", {{"offerId", "o1"}}},
        {"/offers/o1/", "offerDetail", {{"offerId", "o1"}}},
        {"/plan/site", "", {}},
        {"/nowhere", "", {}},
    };
    for (const auto& tc : cases) {
        const RouteMatch m = r.match(tc.location);
        EXPECT_EQ(m.name, tc.name) << tc.location.toStdString();
        EXPECT_EQ(m.pathParams, tc.path) << tc.location.toStdString();
    }
    EXPECT_EQ(r.match("/plan/site/s1?year=2024&month=3").queryParams.value("month"), "3");
}

TEST(RouterTest, NamedLocationsCarryPathAndQueryParameters) {
    Router r(table());
    // The space is percent-encoded, and the query comes out sorted by key: month precedes year
    // although year was passed first.
    EXPECT_EQ(r.namedLocation("site", {{"siteId", "s 1"}}, {{"year", "2024"}, {"month", "3"}}),
              "/plan/site/s%201?month=3&year=2024");
    EXPECT_EQ(r.namedLocation("site"), "") << "a missing path parameter";
    EXPECT_EQ(r.namedLocation("noSuchRoute"), "");
    // The round trip: the value encoded into the location has to come back decoded as "s 1".
    r.goNamed("site", {{"siteId", "s 1"}});
    EXPECT_EQ(r.current().pathParams.value("siteId"), "s 1");
}

TEST(RouterTest, AnUnknownNameOrPathShowsTheNotFoundPageWithoutThrowing) {
    Router r(table());
    QWidget* view = r.view();
    EXPECT_NO_THROW(r.goNamed("employees"));
    EXPECT_FALSE(r.current().found());
    EXPECT_EQ(view->findChild<QLabel*>("page")->text(), "not found");
    r.go("/offers");
    r.go("/a/b/c");
    // Without this, replaced pages still waiting for deletion would be counted below.
    testing_support::drainEvents();
    auto pages = view->findChildren<QLabel*>("page");
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(pages[0]->text(), "not found");
}

TEST(RouterTest, RedirectRunsOnEveryNavigationAndRefreshWithABound) {
    bool signedIn = false;
    int runs = 0;
    Router r(table([&](const RouteMatch& m) -> std::optional<QString> {
        ++runs;
        if (!signedIn && m.path != "/sign-in") return QStringLiteral("/sign-in");
        if (signedIn && m.path == "/sign-in") return QStringLiteral("/");
        return std::nullopt;
    }));
    EXPECT_EQ(r.current().name, "signIn") << "the initial location is redirected too";
    r.go("/offers");
    EXPECT_EQ(r.current().name, "signIn");
    signedIn = true;
    runs = 0;
    // Refresh starts from the current "/sign-in", not from the "/offers" asked for earlier, so it
    // ends on home. That takes two runs: "/sign-in" redirects to "/", and "/" is then accepted.
    r.refresh();
    EXPECT_EQ(r.current().name, "home");
    EXPECT_EQ(runs, 2);

    // "/plan" and "/offers" point at each other and other paths enter the same cycle, so no
    // location is ever accepted and just the bound ends the resolving.
    Router looping(table([](const RouteMatch& m) -> std::optional<QString> {
        return m.path == "/plan" ? QStringLiteral("/offers") : QStringLiteral("/plan");
    }));
    EXPECT_FALSE(looping.current().found()) << "a redirect loop ends on the not-found page";
}

TEST(RouterTest, TheShellFrameStaysWhileItsPagesChangeAndGoesWhenLeaving) {
    Frame::made = 0;
    Router r(table());
    QWidget* view = r.view();
    QPointer<Frame> frame = view->findChild<Frame*>();
    ASSERT_TRUE(frame);
    r.go("/plan");
    r.goNamed("offerDetail", {{"offerId", "o1"}});
    EXPECT_EQ(view->findChild<Frame*>(), frame.data());
    EXPECT_EQ(Frame::made, 1);
    EXPECT_EQ(frame->current->property("text").toString(), "offerDetail||");
    r.go("/sign-in");
    // Lets a deferred deletion of the frame happen before the guarded pointer is checked.
    testing_support::drainEvents();
    EXPECT_TRUE(frame.isNull());
    r.go("/");
    EXPECT_EQ(Frame::made, 2);
}

TEST(RouterTest, ARefreshThatStaysKeepsThePageWidget) {
    Router r(table([](const RouteMatch&) { return std::nullopt; }));
    QWidget* view = r.view();
    r.go("/plan/site/s1?year=2024");
    QPointer<QWidget> page = view->findChild<Frame*>()->current;
    r.refresh();
    // Gives a page that was wrongly scheduled for deletion the chance to go, which would clear the
    // pointer.
    testing_support::drainEvents();
    EXPECT_FALSE(page.isNull());
    EXPECT_EQ(view->findChild<Frame*>()->current, page.data());
}

TEST(RouterTest, ARefreshWhileANavigationResolvesKeepsItsTarget) {
    // The redirect reads state whose change refreshes the router (as the
    // firm's profile does when it is read again after a firm switch).
    Router* router = nullptr;
    bool stale = false;
    int runs = 0;
    Router r(table([&](const RouteMatch&) -> std::optional<QString> {
        ++runs;
        // The flag is cleared before the refresh, because the refresh runs this redirect again and
        // would otherwise never end. The pointer is still null while the constructor resolves the
        // first location.
        if (std::exchange(stale, false) && router) router->refresh();
        return std::nullopt;
    }));
    router = &r;
    r.view();
    stale = true;
    runs = 0;
    r.goNamed("offerMonths");
    // The refresh arrives while "/offers" is not yet current; resolving the old location "/"
    // instead would lose the navigation.
    EXPECT_EQ(r.current().location(), "/offers");
    EXPECT_EQ(runs, 2) << "the target is resolved once more";
}

TEST(RouterTest, AnUndecidedRedirectBuildsNoPageUntilItDecides) {
    // Every page built, by route name.
    QStringList built;
    // Wraps the screen builders, through all levels of children, so that building a page records
    // its route name. Routes without a screen are left alone, since a wrapper would make them look
    // as if they had one. The old builder is copied into the closure before it is replaced.
    auto counted = [&built](RouterConfig c) {
        std::function<void(QList<Route>&)> wrap = [&](QList<Route>& routes) {
            for (Route& r : routes) {
                if (r.screen)
                    r.screen = [&built, inner = r.screen](const RouteMatch& m) {
                        built << m.name;
                        return inner(m);
                    };
                wrap(r.children);
            }
        };
        wrap(c.routes);
        return c;
    };
    struct Case {
        const char* name;
        bool signedIn;  // what the redirect learns once it can decide
        QString shown;
    };
    for (const Case& t : {Case{"signed out", false, "signIn"}, Case{"signed in", true, "home"}}) {
        SCOPED_TRACE(t.name);
        built.clear();
        Frame::made = 0;
        // Both callbacks hold this flag by reference, so changing it later changes their answer
        // without a new configuration.
        bool loading = true;
        RouterConfig config = counted(table([&](const RouteMatch& m) -> std::optional<QString> {
            // An empty result normally means "stay here"; it is the undecided callback that tells
            // the router not to trust it yet.
            if (loading) return std::nullopt;
            if (!t.signedIn && m.path != "/sign-in") return QStringLiteral("/sign-in");
            return std::nullopt;
        }));
        config.undecided = [&loading] { return loading; };
        Router r(std::move(config));
        QWidget* view = r.view();
        EXPECT_EQ(r.current().name, "home") << "the location stays while undecided";
        EXPECT_TRUE(built.isEmpty()) << built.join(',').toStdString();
        EXPECT_EQ(Frame::made, 0) << "no shell either";
        r.refresh();
        EXPECT_TRUE(built.isEmpty()) << "still undecided: still nothing built";

        loading = false;
        r.refresh();
        EXPECT_EQ(r.current().name, t.shown);
        EXPECT_EQ(built, QStringList{t.shown}) << "only the decided page is built, once";
        EXPECT_EQ(Frame::made, t.signedIn ? 1 : 0);
        testing_support::drainEvents();
        const auto pages = view->findChildren<QLabel*>(QStringLiteral("page"));
        ASSERT_EQ(pages.size(), 1);
        EXPECT_TRUE(pages.first()->text().startsWith(t.shown));
        EXPECT_EQ(view->findChild<QWidget*>(QStringLiteral("routerWaiting")), nullptr) << "the empty page is gone";
    }
}
