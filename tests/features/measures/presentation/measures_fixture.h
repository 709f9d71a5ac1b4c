#pragma once

#include "async/stream.h"
#include "async/task.h"
#include "core/l10n/providers.h"
#include "core/preferences/providers.h"
#include "core/theme/app_theme.h"
#include "features/auth/data/demo_accounts.h"
#include "features/auth/data/local_auth_repository.h"
#include "features/auth/data/providers.h"
#include "features/entries/data/photo_picker.h"
#include "features/entries/data/photo_service_provider.h"
#include "features/measures/data/providers.h"
#include "routing/app_router.h"
#include "support/await.h"
#include "support/event_loop.h"
#include "ui/snack_bar.h"
#include "ui/theme.h"
#include "features/measures/data/local_measures_repository.h"

#include <gtest/gtest.h>

#include <QFuture>
#include <QImage>
#include <QLineEdit>
#include <QPromise>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <QCoro/QCoroFuture>

#include <memory>
#include <stdexcept>

namespace measure_screens {

using namespace Qt::StringLiterals;

// The in-memory sheet store with failures and a held save on demand.
class FlakyMeasures final : public MeasuresRepository {
public:
    explicit FlakyMeasures(QDate today) : inner(today) {}

    // Passed straight on; `holdList` affects `watchAll` alone.
    async::Stream<QList<MeasureSheet>> watchSheetsForMonth(int year, int month) override {
        return inner.watchSheetsForMonth(year, month);
    }
    async::Stream<QList<MeasureSheet>> watchAll() override {
        // The flag is read once per call, so changing it later leaves running streams as they are.
        // Each held call replaces `held`, and a test feeds only the newest stream.
        if (holdList) {
            held = std::make_unique<async::StreamController<QList<MeasureSheet>>>();
            return held->stream();
        }
        return inner.watchAll();
    }
    QCoro::Task<MeasureSheet> save(MeasureSheet sheet) override {
        // Counted on entry, so refused and still waiting attempts are included.
        ++saves;
        // The future is taken into a local, so the wait does not depend on `gate`, which `release`
        // clears. Whether to fail is decided only after the wait, so a test can still set
        // `failWrites` while a save is held.
        if (gate) {
            auto waiting = QFuture<void>(gate->future());
            co_await waiting;
        }
        if (failWrites) throw std::runtime_error("save refused");
        auto saving = inner.save(std::move(sheet));
        const MeasureSheet saved = co_await std::move(saving);
        co_return saved;
    }
    // Behaves like `save` as to counting, holding and failing, but passes on the sheet as it was
    // loaded too, for the repository to compare with.
    QCoro::Task<MeasureSheet> saveEdited(MeasureSheet sheet, MeasureSheet loaded) override {
        ++saves;
        if (gate) {
            auto waiting = QFuture<void>(gate->future());
            co_await waiting;
        }
        if (failWrites) throw std::runtime_error("save refused");
        auto saving = inner.saveEdited(std::move(sheet), std::move(loaded));
        const MeasureSheet saved = co_await std::move(saving);
        co_return saved;
    }
    QCoro::Task<void> remove(QString id) override {
        // Deletes can be refused but are neither counted nor held. As this is a coroutine, the
        // exception ends up in the task and reaches the caller when it awaits.
        if (failWrites) throw std::runtime_error("delete refused");
        auto removing = inner.remove(std::move(id));
        co_await std::move(removing);
    }
    void dispose() override { inner.dispose(); }

    // Holds the next saves until `release`.
    void hold() {
        // All saves that start while the gate is set wait for this one promise and go on together.
        gate = std::make_shared<QPromise<void>>();
        gate->start();
    }
    void release() {
        // The member is cleared before the promise is finished, so a save started by whatever
        // resumes then is no longer held, while `g` keeps the promise alive. It needs a `hold`
        // before it, since `g` would otherwise be null.
        auto g = std::exchange(gate, nullptr);
        g->finish();
    }

    // Open to the tests: what is written here changes the store without touching `saves`, `gate`
    // or `failWrites`.
    LocalMeasuresRepository inner;
    bool failWrites = false;
    bool holdList = false;
    int saves = 0;
    std::shared_ptr<QPromise<void>> gate;
    std::unique_ptr<async::StreamController<QList<MeasureSheet>>> held;
};

class FakePicker final : public PhotoPicker {
public:
    // What the next pick returns; left empty, it acts like a panel closed without a choice.
    QStringList files;
    bool fail = false;
    QCoro::Task<QStringList> pickImages(PhotoSource, bool) override {
        if (fail) throw PhotoPickerError("no permission to read the pictures");
        // A copy, so the same files can be picked again.
        QStringList answer = files;
        co_return answer;
    }
};

// A sheet of a given month with surfaces of the given sides.
inline MeasureSheet sheetOf(QString id, int year, int month, QString name, QList<std::pair<double, double>> sides) {
    MeasureSheet s{.id = std::move(id), .year = year, .month = month, .name = std::move(name)};
    int n = 0;
    for (const auto& [a, b] : sides)
        s.items << MeasureItem{.id = s.id + u"-item"_s + QString::number(++n), .label = u"Wand %1"_s.arg(n),
                               .lengthM = a, .heightM = b};
    return s;
}

// A container over the in-memory account store (nobody signed in unless the
// test signs in), the flaky sheet store with the demo sheet of today's month,
// a fake photo picker and a router of empty pages.
class MeasureScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::Theme::apply(AppTheme::light());
        // The settings lie in the test's temporary directory, so one test's language does not
        // reach the next.
        prefs = std::make_shared<QSettings>(dir.filePath(u"prefs.ini"_s), QSettings::IniFormat);
        router::RouterConfig config;
        // A new widget for each match, since the router's view needs something to show; nobody
        // looks at it.
        const auto page = [](const router::RouteMatch&) { return new QWidget(); };
        config.routes = {{.path = u"/"_s, .name = u"home"_s, .screen = page},
                         {.path = u"/measure"_s,
                          .name = u"measureMonths"_s,
                          .screen = page,
                          .children = {{.path = u"new"_s, .name = u"measureNew"_s, .screen = page},
                                       {.path = u":sheetId"_s, .name = u"measureEdit"_s, .screen = page}}}};
        router = std::make_shared<router::Router>(config);
        routerView.reset(router->view());
        LocalAuthRepository::Options o;
        o.passwords = demo_accounts::Passwords{};
        // Returns at once, so no test waits for the pauses of the account store.
        o.pause = [](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; };
        auth = std::make_shared<LocalAuthRepository>(o);
        picker = std::make_shared<FakePicker>();
        makeContainer();
    }

    void makeContainer() {
        // Needs `prefs`, `auth`, `picker` and `router` to exist already, hence its place at the
        // end of `SetUp`. The casts give the overrides the interface types that the providers are
        // declared with.
        container = std::make_unique<state::ProviderContainer>(state::ContainerOptions{
            .overrides = {sharedPreferencesProvider.overrideWithValue(prefs),
                          authRepositoryProvider.overrideWithValue(std::static_pointer_cast<AuthRepository>(auth)),
                          measuresRepositoryProvider.overrideWithValue(
                              std::static_pointer_cast<MeasuresRepository>(measures)),
                          photoServiceProvider.overrideWithValue(std::make_shared<PhotoService>(picker)),
                          goRouterProvider.overrideWithValue(router)}});
    }

    void TearDown() override {
        // Tests may have reset the window themselves. Otherwise the snack bars go first, then the
        // screen, and only then the container that the screen refers to.
        if (window) {
            ui::hideSnackBars(window.get());
            window.reset();
        }
        container.reset();
        auth->dispose();
        // Lets deletions and callbacks still in the queue run before the next test starts.
        testing_support::drainEvents();
    }

    template <typename S>
    S* show(S* screen, int width = 1000, int height = 900) {
        // Takes ownership and destroys the screen shown before. The new screen has already been
        // built by then, so a test that must not have both at once resets `window` first.
        window.reset(screen);
        screen->resize(width, height);
        screen->show();
        testing_support::drainEvents();
        return screen;
    }

    void setLanguage(QLocale::Language language) {
        // The change runs as a task of its own; the events drained afterwards let it finish and
        // the screen take up the new texts.
        async::spawn(container->read(localeControllerProvider.notifier()).set(QLocale(language)));
        testing_support::drainEvents();
    }

    QString snackText() const {
        // The newest message counts when several are open; without any the text is empty, which
        // tests use as the sign to go on waiting.
        const auto bars = ui::snackBarsOf(window.get());
        return bars.isEmpty() ? QString() : bars.last()->message();
    }
    QString location() const { return router->current().location(); }

    // What the store holds now.
    QList<MeasureSheet> stored() {
        QList<MeasureSheet> out;
        // Listens to `inner`, so a held list or a refused write does not stand in the way. The
        // wait ends with the first list that is not empty; an empty store costs the full second
        // and gives an empty list.
        auto sub = measures->inner.watchAll().listen([&](const QList<MeasureSheet>& v) { out = v; });
        testing_support::waitUntil([&] { return !out.isEmpty(); }, 1000);
        return out;
    }

    static void typeInto(QLineEdit* edit, const QString& text) {
        // Selecting everything makes the text replace the old content. An empty text has no keys
        // to send, so Backspace removes the selection instead.
        edit->setFocus();
        edit->selectAll();
        if (text.isEmpty()) QTest::keyClick(edit, Qt::Key_Backspace);
        else QTest::keyClicks(edit, text);
    }

    // A picture file of the given size.
    QString pictureFile(const QString& name, QSize size, QColor colour = QColor(90, 140, 200)) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        // The file disappears with the temporary directory, and a second picture of the same name
        // replaces the first.
        const QString path = dir.filePath(name);
        image.save(path, "PNG");
        return path;
    }

    // Fixed when the test starts, so sheets and expectations built from it agree on one month.
    const QDate today = QDate::currentDate();
    QTemporaryDir dir;
    std::shared_ptr<QSettings> prefs;
    std::shared_ptr<router::Router> router;
    std::unique_ptr<QWidget> routerView;
    std::shared_ptr<LocalAuthRepository> auth;
    std::shared_ptr<FlakyMeasures> measures = std::make_shared<FlakyMeasures>(QDate::currentDate());
    std::shared_ptr<FakePicker> picker;
    std::unique_ptr<state::ProviderContainer> container;
    // Declared after `container`, so it is also destroyed before it if `TearDown` has not cleared
    // it.
    std::unique_ptr<QWidget> window;
};

}  // namespace measure_screens
