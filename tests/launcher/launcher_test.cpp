/*
 * Covers the desktop start of the app: registering native services, receiving deep links, opening
 * web links, keeping the window frame and running the event loop until the window closes. Services
 * enter a registry whose overrides feed the provider container, and the launch tests check that
 * this has happened by the time the root view shows. Windows share their frame through a QSettings
 * store, so most window tests close one window and build a second over the same store. Each store
 * lies in a temporary directory that must outlive it.
 */
#include "app/service_registry.h"
#include "app/veltrano_app.h"
#include "core/preferences/shared_preferences.h"
#include "core/services/native_services.h"
#include "features/entries/data/photo_service_provider.h"
#include "features/print/print_dialog_provider.h"
#include "launcher/launch.h"
#include "launcher/main_window.h"
#include "launcher/native_services.h"
#include "support/event_loop.h"
#include "support/stream_recorder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileOpenEvent>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// Each call opens a new QSettings object. Tests that compare or reuse a store therefore keep the
// pointer and do not call this twice.
std::shared_ptr<QSettings> storeIn(const QTemporaryDir& dir) {
    return std::make_shared<QSettings>(dir.filePath(u"prefs.ini"_s), QSettings::IniFormat);
}

// A root view that asks for much more room than the window has.
QWidget* demandingContent() {
    // The minimum size fits into the frames used here while the current size does not, so a window
    // that follows its content's size would visibly grow.
    auto* content = new QWidget;
    content->setMinimumSize(200, 150);
    content->resize(1900, 1400);
    return content;
}

}  // namespace

TEST(NativeServicesTest, EachServiceIsRegisteredOnceInItsOrder) {
    QTemporaryDir dir;
    app::ServiceRegistry registry;
    launcher::registerNativeServices(registry, storeIn(dir));
    EXPECT_EQ(registry.names(),
              (QStringList{u"deepLinks"_s, u"fileSelector"_s, u"printing"_s, u"preferences"_s, u"urlLauncher"_s}));
    EXPECT_EQ(registry.overrides().size(), 5);

    // A second registration is refused as a whole and adds nothing.
    EXPECT_THROW(launcher::registerNativeServices(registry, storeIn(dir)), std::logic_error);
    EXPECT_EQ(registry.names().size(), 5);
    EXPECT_EQ(registry.overrides().size(), 5);
    // A single name that is taken is refused too, even with no overrides to add.
    EXPECT_THROW(registry.add(u"printing"_s, {}), std::logic_error);
    EXPECT_EQ(registry.names().size(), 5);
}

TEST(NativeServicesTest, TheAppReachesTheDesktopServicesThroughTheRegistry) {
    QTemporaryDir dir;
    auto store = storeIn(dir);
    app::ServiceRegistry registry;
    launcher::registerNativeServices(registry, store);
    state::ProviderContainer container({.overrides = registry.overrides()});

    // Compares pointers: the app must get this very store, not another one over the same file.
    EXPECT_EQ(container.read(sharedPreferencesProvider), store);
    // The cast gives null for any other implementation, so it proves which class stands behind the
    // provider.
    auto links = std::dynamic_pointer_cast<net::ApplicationDeepLinks>(container.read(deepLinksProvider));
    ASSERT_TRUE(links);
    EXPECT_EQ(links->scheme(), u"veltrano"_s);
    EXPECT_TRUE(std::dynamic_pointer_cast<FileDialogPhotoPicker>(container.read(photoPickerProvider)));
    EXPECT_TRUE(std::dynamic_pointer_cast<pdf::SystemPrintDialog>(container.read(printDialogProvider)));
    EXPECT_TRUE(std::dynamic_pointer_cast<net::SystemUrlLauncher>(container.read(urlLauncherProvider)));

    // Without the launcher no link reaches the app.
    state::ProviderContainer plain;
    EXPECT_FALSE(std::dynamic_pointer_cast<net::ApplicationDeepLinks>(plain.read(deepLinksProvider)));
}

TEST(DeepLinksTest, LinksOfTheAppsSchemeArriveAndAreKeptUntilSomeoneListens) {
    net::ApplicationDeepLinks links(u"veltrano"_s);
    // The link that opened the app comes before any screen listens.
    QFileOpenEvent first(QUrl(u"veltrano://auth/callback?code=1"_s));
    // sendEvent delivers at once, so the link has arrived before the recorder below subscribes.
    QCoreApplication::sendEvent(qApp, &first);

    testing_support::StreamRecorder<QUrl> recorder(links.links());
    ASSERT_TRUE(recorder.waitFor(1));
    EXPECT_EQ(recorder.values[0], QUrl(u"veltrano://auth/callback?code=1"_s));

    // Schemes are case-insensitive and QUrl keeps them in lower case, so this link belongs to the
    // app as well.
    QFileOpenEvent capitals(QUrl(u"VELTRANO://plan"_s));
    QFileOpenEvent web(QUrl(u"https://example.org/veltrano"_s));
    QFileOpenEvent file(u"/tmp/offer.pdf"_s);
    // The two foreign links go first: if either got through, it would take the place of the
    // expected second value.
    QCoreApplication::sendEvent(qApp, &web);
    QCoreApplication::sendEvent(qApp, &file);
    QCoreApplication::sendEvent(qApp, &capitals);
    ASSERT_TRUE(recorder.waitFor(2));
    // Gives a surplus link time to arrive before the count is checked.
    testing_support::drainEvents();
    ASSERT_EQ(recorder.values.size(), 2);
    EXPECT_EQ(recorder.values[1].scheme(), u"veltrano"_s);
    EXPECT_EQ(recorder.values[1].host(), u"plan"_s);
}

TEST(DeepLinksTest, OnlyTheNewestFewWaitForAListener) {
    net::ApplicationDeepLinks links(u"veltrano"_s);
    // Links sent while nothing takes them (a page that fires link after
    // link) cannot pile up: the newest few wait.
    const int sent = net::ApplicationDeepLinks::kMaxPending + 3;
    // The links are numbered from s0, three more than can wait, so s0, s1 and s2 are dropped and
    // s3 is the oldest one left.
    for (int i = 0; i < sent; ++i) {
        QFileOpenEvent open(QUrl(u"veltrano://plan/site/s%1"_s.arg(i)));
        QCoreApplication::sendEvent(qApp, &open);
    }
    testing_support::StreamRecorder<QUrl> recorder(links.links());
    ASSERT_TRUE(recorder.waitFor(net::ApplicationDeepLinks::kMaxPending));
    testing_support::drainEvents();
    ASSERT_EQ(recorder.values.size(), net::ApplicationDeepLinks::kMaxPending);
    EXPECT_EQ(recorder.values.first(), QUrl(u"veltrano://plan/site/s3"_s));
    EXPECT_EQ(recorder.values.last(), QUrl(u"veltrano://plan/site/s%1"_s.arg(sent - 1)));
}

TEST(UrlLauncherTest, OnlyWebLinksAreOpened) {
    const struct {
        const char* url;
        bool web;
    } cases[] = {
        {"https://example.org/help", true},
        {"http://example.org", true},
        {"HTTPS://Example.org", true},
        {"https://", false},
        {"file:///etc/passwd", false},
        {"veltrano://plan", false},
        {"mailto:office@example.org", false},
        {"javascript:alert(1)", false},
        {"/Applications/Calculator.app", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(net::isWebLink(QUrl(QString::fromLatin1(c.url))), c.web) << c.url;
    }
    net::SystemUrlLauncher launcher;
    // open applies the limit itself and reports false, so a caller need not check the link first.
    EXPECT_FALSE(launcher.open(QUrl(u"file:///etc/passwd"_s)));
}

TEST(MainWindowTest, TheFrameIsKeptBetweenRunsAndWhenTheContentIsPutIn) {
    QTemporaryDir dir;
    auto store = storeIn(dir);
    const QRect frame(60, 50, 640, 420);
    {
        // The inner scope destroys the first window before the second reads the store.
        launcher::MainWindow first(store);
        first.setGeometry(frame);
        first.show();
        first.close();
    }
    EXPECT_FALSE(store->value(launcher::MainWindow::frameKey()).toByteArray().isEmpty());

    launcher::MainWindow second(store);
    // The frame is already back after construction, before the window is shown.
    EXPECT_EQ(second.geometry(), frame);
    second.setContent(demandingContent());
    EXPECT_EQ(second.geometry(), frame);
    second.show();
    testing_support::drainEvents();
    // Checked again after show and a drain, because a layout may still resize a window when it
    // first appears.
    EXPECT_EQ(second.geometry(), frame);
}

TEST(MainWindowTest, WithoutAUsableKeptFrameTheWindowOpensAtItsFirstSize) {
    // One round without a stored value and one with bytes that are no frame: both must lead to the
    // default size.
    for (const QVariant& kept : {QVariant(), QVariant(QByteArray("not a frame"))}) {
        QTemporaryDir dir;
        auto store = storeIn(dir);
        if (kept.isValid()) store->setValue(launcher::MainWindow::frameKey(), kept);
        launcher::MainWindow window(store);
        EXPECT_EQ(window.size(), QSize(1280, 820)) << kept.toByteArray().constData();
    }
}

TEST(MainWindowTest, AFrameKeptOffEveryScreenComesBackOntoAScreen) {
    QTemporaryDir dir;
    auto store = storeIn(dir);
    {
        launcher::MainWindow first(store);
        first.setGeometry(9000, 7000, 400, 300);
        first.show();
        first.close();
    }
    launcher::MainWindow second(store);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Overlapping is enough. The exact place is left open because it depends on the screen the
    // test runs on.
    EXPECT_TRUE(screen.intersects(second.geometry())) << second.geometry().x() << "," << second.geometry().y();
}

TEST(LaunchTest, ServicesAreRegisteredBeforeTheRootViewShowsInTheMainWindow) {
    QTemporaryDir dir;
    // The returned Launch holds the container, the preferences and the window, so it has to stay
    // alive while the test uses them.
    launcher::Launch launch = launcher::start(storeIn(dir));
    EXPECT_EQ(launch.services, launcher::nativeServiceNames());
    EXPECT_TRUE(std::dynamic_pointer_cast<net::ApplicationDeepLinks>(launch.container->read(deepLinksProvider)));
    EXPECT_EQ(launch.container->read(sharedPreferencesProvider), launch.preferences);
    ASSERT_TRUE(launch.window);
    EXPECT_TRUE(launch.window->isVisible());
    EXPECT_TRUE(qobject_cast<VeltranoApp*>(launch.window->centralWidget()));
    EXPECT_EQ(launch.window->windowTitle(), u"Veltrano"_s);
}

TEST(LaunchTest, ClosingTheWindowEndsTheEventLoopAndKeepsTheFrame) {
    QTemporaryDir dir;
    launcher::Launch launch = launcher::start(storeIn(dir));
    // This setting is what turns closing the last window into the end of exec.
    EXPECT_TRUE(QApplication::quitOnLastWindowClosed());
    launch.window->setGeometry(30, 40, 700, 500);

    // The timer fires only once exec is running, so the close happens inside the loop it is meant
    // to end. With the window as context, the call is dropped if the window is gone.
    QTimer::singleShot(0, launch.window.get(), [&] { launch.window->close(); });
    // Bounds a failing run: the loop would otherwise never end.
    QTimer guard;
    guard.setSingleShot(true);
    // The exit code 7 differs from the 0 of a normal end, so a run stopped by the guard fails the
    // check on exec.
    QObject::connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(7); });
    guard.start(10000);
    EXPECT_EQ(QApplication::exec(), 0);
    guard.stop();
    EXPECT_FALSE(launch.window->isVisible());

    // The launched window is closed but not destroyed yet, so the frame must have been stored by
    // the close and not by the destructor.
    launcher::MainWindow next(launch.preferences);
    EXPECT_EQ(next.geometry(), QRect(30, 40, 700, 500));
}
