// The whole app on the in-memory backend: the demo administrator and worker
// sign in on the sign-in page and land on the worker's home, whose month
// figures match the demo rows of today's month.
#include "app/run_app.h"
#include "app/sign_in_page.h"
#include "app/veltrano_app.h"
#include "core/l10n/providers.h"
#include "core/services/native_services.h"
#include "core/utils/duration_format.h"
#include "features/auth/data/demo_accounts.h"
#include "features/auth/data/providers.h"
#include "features/auth/presentation/auth_field.h"
#include "features/auth/presentation/sign_in_screen.h"
#include "features/entries/data/providers.h"
#include "features/home/presentation/home_hub_screen.h"
#include "features/measures/data/providers.h"
#include "features/offers/data/providers.h"
#include "routing/app_router.h"
#include "support/await.h"
#include "support/event_loop.h"
#include "support/stream_recorder.h"
#include "ui/text.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QFileOpenEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using testing_support::waitUntil;

namespace {

// Compares what the home page displays with figures worked out from the data behind it, and checks
// which app links survive a sign-out. One helper collects the displayed values in the order of the
// widget tree, the other reads a provider's current value or nothing while it is still loading.
// The first test polls both until they are complete and then until they agree. The second sends
// links around a sign-in and a sign-out and listens only at the end. Each run builds its own app
// on settings in a temporary folder.
QStringList figures(const QWidget& home) {
    QStringList out;
    for (auto* t : home.findChildren<ui::Text*>(u"figureValue"_s)) out << t->sourceText();
    return out;
}

// T can't be deduced from the arguments, so callers name the row type. The result is empty as long
// as the provider has no value, which lets a wait loop tell "not loaded yet" from "loaded but
// empty".
template <typename T>
std::optional<QList<T>> loaded(state::ProviderContainer& c, const auto& provider) {
    const auto value = c.read(provider);
    return value.valueOrNull();
}

TEST(DemoAccounts, EachSignsInAndLandsOnTheHomeHubWithTodaysMonth) {
    const auto pw = demo_accounts::Passwords::fromEnvironment();
    // Each entry is run against a fresh app, so a further account needs only another row here.
    const struct {
        const char* email;
        QString password;
        QString greeting;
    } accounts[] = {{demo_accounts::workerEmail, pw.worker, u"Guten Tag, Telo"_s}};
    // The foreman lands on his console (demo_foreman_console_test.cpp), the
    // administrator on the platform console (demo_platform_console_test.cpp).
    for (const auto& account : accounts) {
        // Adds the account to the failure messages, since all entries run through the same lines.
        SCOPED_TRACE(account.email);
        QTemporaryDir dir;
        auto startup = app::prepare(std::make_shared<QSettings>(dir.filePath(u"p.ini"_s), QSettings::IniFormat));
        auto& c = *startup.container;
        VeltranoApp window(c);
        window.resize(1280, 820);
        window.show();

        ASSERT_TRUE(testing_support::signInOnThePage(window, QString::fromLatin1(account.email), account.password));

        HomeHubScreen* home = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (home = window.findChild<HomeHubScreen*>()) && home->isVisible(); }));
        EXPECT_EQ(c.read(goRouterProvider)->current().location(), u"/"_s);
        auto* greeting = home->findChild<ui::Text*>(u"greeting"_s);
        ASSERT_NE(greeting, nullptr);
        EXPECT_EQ(greeting->sourceText(), account.greeting);

        // The figures, counted here from the rows themselves.
        const QDate today = QDate::currentDate();
        std::optional<QList<WorkEntry>> entries;
        std::optional<QList<Offer>> offers;
        std::optional<QList<MeasureSheet>> sheets;
        // Reading a provider can start its loading, so all three are read on each try. The
        // counting starts only when they all have values and the page shows its four figures.
        ASSERT_TRUE(waitUntil([&] {
            entries = loaded<WorkEntry>(c, allEntriesProvider);
            offers = loaded<Offer>(c, offersForMonthProvider({today.year(), today.month()}));
            sheets = loaded<MeasureSheet>(c, sheetsForMonthProvider({today.year(), today.month()}));
            return entries && offers && sheets && figures(*home).size() == 4;
        }));
        int count = 0, minutes = 0;
        // The entries come for all dates, so those outside the current month are skipped here.
        // Offers and sheets are already requested by year and month and need no such filter.
        for (const WorkEntry& e : *entries) {
            if (e.date.year() != today.year() || e.date.month() != today.month()) continue;
            ++count;
            minutes += e.totalMinutes();
        }
        // Without rows in the month the comparison below would only match zeros and prove little.
        EXPECT_GT(count, 0) << "the demo rows lie in today's month";
        EXPECT_FALSE(offers->isEmpty());
        EXPECT_FALSE(sheets->isEmpty());
        const AppL10n l10n = c.read(appL10nProvider);
        // The order has to match that of the figures on the page: worked time, number of entries,
        // offers, sheets.
        const QStringList expected{formatHoursMinutes(minutes, l10n), QString::number(count),
                                   QString::number(offers->size()), QString::number(sheets->size())};
        // The labels may be updated after the providers, so the comparison is repeated until it
        // holds, and both lists are printed if it never does.
        ASSERT_TRUE(waitUntil([&] { return figures(*home) == expected; }))
            << figures(*home).join(u" | "_s).toStdString() << " instead of " << expected.join(u" | "_s).toStdString();

        if (const QString shots = qEnvironmentVariable("VELTRANO_GALLERY_DIR"); !shots.isEmpty()) {
            // The part of the address before the @ goes into the file name, so each account gets a
            // picture of its own.
            QTest::qWait(300);
            window.grab().save(shots + u"/home-"_s + QString::fromLatin1(account.email).section(u'@', 0, 0) +
                               u".png"_s);
        }
    }
}

// Sends one link before the sign-in, one while signed in and one after the sign-out. A listener
// that joins last must receive the third link and neither of the others.
TEST(DemoAccounts, AppLinksThatWaitedDoNotOutliveASignOut) {
    QTemporaryDir dir;
    // The test keeps its own pointer to the link source and hands the same object to the
    // container. The recorder at the end therefore listens to the source that the app has been
    // using.
    auto links = std::make_shared<net::ApplicationDeepLinks>(appLinkScheme);
    auto startup = app::prepare(std::make_shared<QSettings>(dir.filePath(u"p.ini"_s), QSettings::IniFormat), {},
                                {deepLinksProvider.overrideWithValue(std::static_pointer_cast<net::DeepLinks>(links))});
    auto& c = *startup.container;
    VeltranoApp window(c);
    window.resize(1280, 820);
    window.show();
    const auto send = [](const QString& link) {
        // QFileOpenEvent is how Qt reports a URL opened by the system on macOS. Sending it to the
        // application object takes the same way in, and sendEvent delivers it before returning.
        QFileOpenEvent event{QUrl(link)};
        QCoreApplication::sendEvent(qApp, &event);
    };

    send(u"veltrano://plan"_s);
    const auto pw = demo_accounts::Passwords::fromEnvironment();
    ASSERT_TRUE(testing_support::signInOnThePage(window, QString::fromLatin1(demo_accounts::workerEmail), pw.worker));
    ASSERT_TRUE(waitUntil([&] { return c.read(currentUserProvider).has_value(); }));
    send(u"veltrano://calendar"_s);
    testing_support::await(c.read(authRepositoryProvider)->signOut());
    // The user has to be gone before the third link is sent, or that link might be dropped
    // together with the earlier ones.
    ASSERT_TRUE(waitUntil([&] { return !c.read(currentUserProvider).has_value(); }));

    // Whoever listens next hears only what came after the sign-out.
    send(u"veltrano://customers"_s);
    // The recorder starts after the link was sent, so the link arrives only if the source kept it
    // for the next listener.
    testing_support::StreamRecorder<QUrl> recorder(links->links());
    ASSERT_TRUE(recorder.waitFor(1));
    // One value has arrived by now. Handling the remaining events gives an unwanted second one the
    // chance to show up before the count is checked.
    testing_support::drainEvents();
    ASSERT_EQ(recorder.values.size(), 1);
    EXPECT_EQ(recorder.values.first(), QUrl(u"veltrano://customers"_s));
}

}  // namespace
