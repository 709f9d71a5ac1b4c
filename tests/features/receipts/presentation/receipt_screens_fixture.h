/*
 * Runs receipt screens against an in-memory store with switchable failures, so each test controls
 * what the screen loads, picks and saves. A test sets flags on `receipts` or `picker`, calls
 * `show` with a screen built on `container`, then reads back widgets, `snackText()` or
 * `location()`. The doubles are held by shared pointer and handed to the container as overrides,
 * so a flag changed later still reaches the running screen. `SetUp` builds router, container and
 * theme first; `TearDown` takes them apart from the window inwards.
 */
#pragma once

#include "async/stream.h"
#include "async/task.h"
#include "core/l10n/providers.h"
#include "core/preferences/providers.h"
#include "core/theme/app_theme.h"
#include "features/auth/data/my_identity.h"
#include "features/entries/data/photo_service_provider.h"
#include "features/entries/photos/photo_fixtures.h"
#include "features/receipts/data/providers.h"
#include "routing/app_router.h"
#include "support/await.h"
#include "support/event_loop.h"
#include "ui/snack_bar.h"
#include "ui/theme.h"
#include "features/receipts/data/local_receipts_repository.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <QCoro/QCoroTimer>

#include <memory>
#include <stdexcept>

namespace receipt_screens {

using namespace Qt::StringLiterals;

// The in-memory receipt store with failures on demand.
class FlakyReceipts final : public ReceiptsRepository {
public:
    explicit FlakyReceipts(QDate today) : inner(today) {}

    async::Stream<QList<Receipt>> watchAll() override {
        // The flag is read when the stream is asked for, so a test has to set it before the screen
        // starts watching. With both flags set, failing wins over holding.
        if (failWatch) {
            failing = std::make_unique<async::StreamController<QList<Receipt>>>();
            failing->addError(std::make_exception_ptr(std::runtime_error("receipts unreachable")));
            return failing->stream();
        }
        if (holdWatch) {
            // The controller does not exist until this call, so a test can add to `held` only
            // after something has watched the list.
            held = std::make_unique<async::StreamController<QList<Receipt>>>();
            return held->stream();
        }
        return inner.watchAll();
    }
    QCoro::Task<Receipt> save(Receipt receipt) override {
        // Nothing in this method is a coroutine, so the exception leaves at the call itself and
        // not at a later await. A refused receipt is neither recorded in `saved` nor stored.
        if (failWrites) throw std::runtime_error("save refused");
        // Recorded as a copy ahead of the move below, so `saved` holds what the caller passed in,
        // whatever the store makes of it.
        saved.append(receipt);
        return inner.save(std::move(receipt));
    }
    QCoro::Task<Receipt> saveEdited(Receipt receipt, Receipt loaded) override {
        if (failWrites) throw std::runtime_error("save refused");
        saved.append(receipt);
        return inner.saveEdited(std::move(receipt), std::move(loaded));
    }
    QCoro::Task<void> remove(QString id) override {
        if (failWrites) throw std::runtime_error("delete refused");
        return inner.remove(std::move(id));
    }
    void dispose() override { inner.dispose(); }

    // Public so that tests can seed or change receipts directly, past `failWrites` and without an
    // entry in `saved`.
    LocalReceiptsRepository inner;
    bool failWatch = false;
    bool holdWatch = false;  // the list never arrives until the test adds it to `held`
    bool failWrites = false;
    QList<Receipt> saved;
    std::unique_ptr<async::StreamController<QList<Receipt>>> failing;
    std::unique_ptr<async::StreamController<QList<Receipt>>> held;
};

// Answers every pick with the files it was given, or fails.
class ReceiptPicker final : public PhotoPicker {
public:
    QStringList files;
    bool fail = false;
    bool hold = false;  // the pick waits until the test clears it
    // Counted before the hold and the failure, so a pick that is still waiting or that throws
    // counts too.
    int picks = 0;
    QCoro::Task<QStringList> pickImages(PhotoSource, bool) override {
        ++picks;
        while (hold) co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        if (fail) throw PhotoPickerError("no permission to read the pictures");
        // Read after the hold has ended, so files set while the pick waits are the ones it
        // returns.
        QStringList answer = files;  // a member in co_return may be moved from
        co_return answer;
    }
};

// A container over the in-memory receipt store (the demo receipt dated in
// this month), a fake photo picker, a fixed author and a router of empty
// pages, so navigation can be read back.
class ReceiptScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::Theme::apply(AppTheme::light());
        // The settings file lies in the fixture's temporary folder, so no preference carries over
        // from one test to the next.
        prefs = std::make_shared<QSettings>(dir.filePath(u"prefs.ini"_s), QSettings::IniFormat);
        router::RouterConfig config;
        const auto page = [](const router::RouteMatch&) { return new QWidget(); };
        // `new` comes ahead of `:receiptId`, a pattern its text would fit as well.
        config.routes = {{.path = u"/"_s, .name = u"home"_s, .screen = page},
                         {.path = u"/receipts"_s,
                          .name = u"receiptMonths"_s,
                          .screen = page,
                          .children = {{.path = u"new"_s, .name = u"receiptNew"_s, .screen = page},
                                       {.path = u":receiptId"_s, .name = u"receiptEdit"_s, .screen = page}}}};
        router = std::make_shared<router::Router>(config);
        routerView.reset(router->view());
        container = std::make_unique<state::ProviderContainer>(state::ContainerOptions{
            .overrides = {sharedPreferencesProvider.overrideWithValue(prefs),
                          receiptsRepositoryProvider.overrideWithValue(std::static_pointer_cast<ReceiptsRepository>(receipts)),
                          myIdentityProvider.overrideWithValue(DeviceIdentity{u"Ana Berg"_s}),
                          photoServiceProvider.overrideWithValue(std::make_shared<PhotoService>(picker)),
                          goRouterProvider.overrideWithValue(router)}});
    }

    // Screens are built on a reference to the container, so the window has to be gone before the
    // container is. The final drain runs events still queued by either, so they do not spill into
    // the next test.
    void TearDown() override {
        if (window) {
            ui::hideSnackBars(window.get());
            window.reset();
        }
        container.reset();
        testing_support::drainEvents();
    }

    // Takes ownership of `screen` and destroys the one shown before, so pointers to an earlier
    // screen or its rows dangle after this call. The caller has already built the new screen by
    // then, so both exist for a moment.
    template <typename S>
    S* show(S* screen, int width = 1000, int height = 900) {
        window.reset(screen);
        screen->resize(width, height);
        screen->show();
        testing_support::drainEvents();
        return screen;
    }

    // The change is started without being awaited; draining the events lets it reach the open
    // screen before the test reads any text.
    void setLanguage(QLocale::Language language) {
        async::spawn(container->read(localeControllerProvider.notifier()).set(QLocale(language)));
        testing_support::drainEvents();
    }

    // A small JPEG on disk for the picker to hand out.
    QString photoFile(const QString& name) {
        // The same name gives the same path, and a second call writes over the first file.
        const QString path = dir.filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(photo_fixtures::jpeg(photo_fixtures::plain(48, 36, QColor(40, 120, 200))));
        return path;
    }

    // The message of the last bar in the list, or an empty string when there is none.
    QString snackText() const {
        const auto bars = ui::snackBarsOf(window.get());
        return bars.isEmpty() ? QString() : bars.last()->message();
    }
    QString location() const { return router->current().location(); }

    static void typeInto(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        // Selecting everything makes the typed text replace the old one. Typing an empty text
        // would send no key at all, so clearing the field takes a Backspace on the selection.
        edit->selectAll();
        if (text.isEmpty()) QTest::keyClick(edit, Qt::Key_Backspace);
        else QTest::keyClicks(edit, text);
    }

    QTemporaryDir dir;
    // Has to stay above `receipts`, whose initialiser uses it: members are initialised in the
    // order of their declaration.
    const QDate today = QDate::currentDate();
    std::shared_ptr<QSettings> prefs;
    std::shared_ptr<router::Router> router;
    std::unique_ptr<QWidget> routerView;
    std::shared_ptr<FlakyReceipts> receipts = std::make_shared<FlakyReceipts>(today);
    std::shared_ptr<ReceiptPicker> picker = std::make_shared<ReceiptPicker>();
    std::unique_ptr<state::ProviderContainer> container;
    std::unique_ptr<QWidget> window;
};

}  // namespace receipt_screens
