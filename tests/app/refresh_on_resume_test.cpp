/*
 * Checks two app-level behaviours: a resumed signal ends up as one event on the shared
 * localWrites() stream, and the window title stays the same whichever language is stored. The
 * second test builds a new settings file, container and window for each language, so no stored
 * choice carries over.
 */
#include "app/refresh_on_resume.h"
#include "app/veltrano_app.h"
#include "core/data/local_writes.h"
#include "core/preferences/shared_preferences.h"
#include "support/event_loop.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace Qt::StringLiterals;

TEST(RefreshOnResumeTest, EachReturnToTheForegroundRaisesOneLocalWrite) {
    AppLifecycle lifecycle;
    RefreshOnResume refresh(&lifecycle);
    int writes = 0;
    auto sub = localWrites().listen([&](const async::Signal&) { ++writes; });
    Q_EMIT lifecycle.resumed();
    // The count is read only once the event loop has been drained, because delivery need not
    // happen inside the emit.
    testing_support::drainEvents();
    EXPECT_EQ(writes, 1);
    Q_EMIT lifecycle.resumed();
    testing_support::drainEvents();
    EXPECT_EQ(writes, 2);
}

TEST(VeltranoAppTest, TheTitleIsTheSameInEveryLanguage) {
    for (const char* language : {"de", "en", "sq", "fr"}) {
        QTemporaryDir dir;
        auto prefs = std::make_shared<QSettings>(dir.filePath("p.ini"), QSettings::IniFormat);
        prefs->setValue("locale", QString::fromLatin1(language));
        state::ProviderContainer c({.overrides = {sharedPreferencesProvider.overrideWithValue(prefs)}});
        VeltranoApp app(c);
        EXPECT_EQ(app.windowTitle(), u"Veltrano"_s) << language;
        // QLocale() is the application default, so the window must have set it by the time its
        // constructor returns.
        EXPECT_EQ(QLocale().language(), QString::fromLatin1(language) == u"fr"_s
                                            ? QLocale::German
                                            : QLocale(QString::fromLatin1(language)).language())
            << "an unsupported language falls back to German";
    }
}
