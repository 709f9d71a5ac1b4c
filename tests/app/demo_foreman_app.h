#pragma once

#include "app/run_app.h"
#include "app/sign_in_page.h"
#include "app/veltrano_app.h"
#include "features/auth/data/demo_accounts.h"
#include "features/home/presentation/home_hub_screen.h"
#include "routing/app_router.h"
#include "support/event_loop.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

#include <memory>

namespace testing_support {

// The whole app on the in-memory backend, 1280 x 820, signed in as the demo
// foreman and on the home hub.
class DemoForemanApp : public ::testing::Test {
protected:
    void SetUp() override {
        startup = app::prepare(std::make_shared<QSettings>(dir.filePath(QStringLiteral("p.ini")), QSettings::IniFormat));
        window = std::make_unique<VeltranoApp>(*startup.container);
        window->resize(1280, 820);
        window->show();
        ASSERT_TRUE(signInOnThePage(*window, QString::fromLatin1(demo_accounts::foremanEmail),
                                    demo_accounts::Passwords::fromEnvironment().foreman));
        ASSERT_TRUE(waitUntil([&] {
            auto* home = window->findChild<HomeHubScreen*>();
            return home && home->isVisible();
        }));
    }
    void TearDown() override {
        window.reset();
        drainEvents();
    }

    // The screen of type S once it shows; null when it never does.
    template <typename S>
    S* page() {
        S* s = nullptr;
        return waitUntil([&] { return (s = window->findChild<S*>()) && s->isVisible(); }) ? s : nullptr;
    }
    state::ProviderContainer& container() { return *startup.container; }
    router::Router& router() { return *startup.container->read(goRouterProvider); }

    QTemporaryDir dir;
    app::Startup startup;
    std::unique_ptr<VeltranoApp> window;
};

}  // namespace testing_support
