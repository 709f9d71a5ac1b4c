#pragma once

#include "core/l10n/providers.h"
#include "core/preferences/providers.h"
#include "core/preferences/shared_preferences.h"
#include "async/task.h"
#include "core/theme/app_theme.h"
#include "features/company/data/providers.h"
#include "features/entries/data/photo_service_provider.h"
#include "routing/app_router.h"
#include "support/event_loop.h"
#include "ui/snack_bar.h"
#include "ui/theme.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoro/QCoroFuture>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPromise>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <stdexcept>

namespace company_screens {

using namespace Qt::StringLiterals;

// A write that waits until the test lets it go.
class Gate {
public:
    Gate() { promise_->start(); }
    QCoro::Task<void> wait() {
        auto promise = promise_;
        auto future = promise->future();
        co_await future;
    }
    void open() {
        if (!promise_->future().isFinished()) promise_->finish();
    }

private:
    std::shared_ptr<QPromise<void>> promise_ = std::make_shared<QPromise<void>>();
};

// Records every write; a successful one is published on the profile stream
// the screens read (as the real stores do), a failing one throws.
class RecordingCompanyStore final : public CompanyRepository {
public:
    explicit RecordingCompanyStore(async::StreamController<Company>& profiles) : profiles_(profiles) {}

    Company current;
    QList<Company> savedProfiles;
    QList<std::optional<QByteArray>> savedLogos;
    bool failSave = false;
    bool failLogo = false;
    std::shared_ptr<Gate> gate;  // when set, writes wait for it

    async::Stream<Company> watchCompany() override { return profiles_.stream(); }
    QCoro::Task<void> saveProfile(Company company) override {
        if (auto g = gate) co_await g->wait();
        if (failSave) throw std::runtime_error("profile refused");
        savedProfiles.append(company);
        publish(company);
    }
    QCoro::Task<void> saveOnboarding(QString, QString, QString) override { co_return; }
    QCoro::Task<void> saveName(QString) override { co_return; }
    QCoro::Task<void> saveNotifications(QString, bool) override { co_return; }
    QCoro::Task<void> saveLogo(std::optional<QByteArray> bytes) override {
        if (auto g = gate) co_await g->wait();
        if (failLogo) throw std::runtime_error("logo refused");
        savedLogos.append(bytes);
        publish(bytes ? current.copyWith({.logo = *bytes}) : current.copyWith({.clearLogo = true}));
    }
    void dispose() override {}

    void publish(const Company& company) {
        current = company;
        profiles_.add(company);
    }

private:
    async::StreamController<Company>& profiles_;
};

// Answers every pick with the files it was given, or fails.
class FakePicker final : public PhotoPicker {
public:
    QStringList files;
    bool fail = false;
    QCoro::Task<QStringList> pickImages(PhotoSource, bool) override {
        if (fail) throw PhotoPickerError("no permission to read the pictures");
        QStringList answer = files;  // a member in co_return may be moved from
        co_return answer;
    }
};

// A firm with every field of the profile filled.
inline Company fullProfile() {
    Company c;
    c.name = u"Bau Kovač"_s;
    c.street = u"Hauptstraße 4"_s;
    c.postalCode = u"8010"_s;
    c.city = u"Graz"_s;
    c.country = u"Österreich"_s;
    c.email = u"office@kovac.at"_s;
    c.phone = u"+43 316 1234"_s;
    c.website = u"https://kovac.at"_s;
    c.vatId = u"ATU12345678"_s;
    c.taxNumber = u"68 123/4567"_s;
    c.iban = u"AT61 1904 3002 3457 3201"_s;
    c.bic = u"BKAUATWW"_s;
    c.bankName = u"Steiermärkische Sparkasse"_s;
    c.invoiceFooter = u"Zahlbar binnen 14 Tagen.\nDanke für Ihren Auftrag."_s;
    c.invoicePrefix = u"RE-"_s;
    c.isSmallBusiness = true;
    c.setupDone = false;
    c.sendDocumentCopy = true;
    c.documentCopyEmail = u"kopie@kovac.at"_s;
    c.industry = u"Bau"_s;
    c.teamSize = u"2–5"_s;
    c.accentColor = u"#b4402c"_s;
    c.notificationEmail = u"buero@kovac.at"_s;
    c.notificationsEnabled = false;
    return c;
}

inline QByteArray pngBytes(QColor color, int side = 40) {
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A container whose profile stream, profile store, photo picker and router
// the test controls; the router's pages are empty widgets, so navigation
// can be read back.
class CompanyScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::Theme::apply(AppTheme::light());
        prefs = std::make_shared<QSettings>(dir.filePath(u"prefs.ini"_s), QSettings::IniFormat);
        router::RouterConfig config;
        for (const auto& [name, path] : {std::pair{u"home"_s, u"/"_s}, {u"settings"_s, u"/settings"_s},
                                         {u"companyProfile"_s, u"/company"_s}, {u"companySetup"_s, u"/setup"_s}})
            config.routes.append({.path = path, .name = name, .screen = [](const router::RouteMatch&) {
                                      return new QWidget();
                                  }});
        config.initialLocation = u"/setup"_s;
        router = std::make_shared<router::Router>(config);
        routerView.reset(router->view());
        makeContainer();
    }

    // A container of its own for every screen, so that no profile of an
    // earlier screen stands in for the next one's.
    void makeContainer() {
        container.reset();
        auto* p = &profiles;
        container = std::make_unique<state::ProviderContainer>(state::ContainerOptions{
            .overrides = {sharedPreferencesProvider.overrideWithValue(prefs),
                          companyStreamProvider.overrideWith([p](state::Ref&) { return p->stream(); }),
                          companyRepositoryProvider.overrideWithValue(std::static_pointer_cast<CompanyRepository>(store)),
                          photoServiceProvider.overrideWithValue(std::make_shared<PhotoService>(picker)),
                          goRouterProvider.overrideWithValue(router)}});
    }

    void TearDown() override {
        if (window) {
            ui::hideSnackBars(window.get());
            window.reset();
        }
        container.reset();
        testing_support::drainEvents();
    }

    // Closes the window shown and starts a new container (the stored
    // language stays).
    void closeWindow() {
        if (window) ui::hideSnackBars(window.get());
        window.reset();
        testing_support::drainEvents();
        makeContainer();
    }

    // Shows `screen` in a window of the given size.
    template <typename S>
    S* show(S* screen, int width = 1000, int height = 900) {
        window.reset(screen);
        screen->resize(width, height);
        screen->show();
        testing_support::drainEvents();
        return screen;
    }

    // Publishes a profile as the store's current one and lets it arrive.
    void deliver(const Company& company) {
        store->publish(company);
        testing_support::drainEvents();
    }

    void setLanguage(QLocale::Language language) {
        async::spawn(container->read(localeControllerProvider.notifier()).set(QLocale(language)));
        testing_support::drainEvents();
    }

    // Makes the picker answer with one PNG picture; returns its bytes.
    QByteArray pickerGives(QColor color) {
        const QByteArray bytes = pngBytes(color);
        const QString path = dir.filePath(u"logo-%1.png"_s.arg(color.name().mid(1)));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        picker->files = {path};
        return bytes;
    }

    QString snackText() const {
        const auto bars = ui::snackBarsOf(window.get());
        return bars.isEmpty() ? QString() : bars.last()->message();
    }

    static void typeInto(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        edit->selectAll();
        bool ascii = true;
        for (QChar ch : text) ascii = ascii && ch.unicode() < 128;
        if (text.isEmpty()) QTest::keyClick(edit, Qt::Key_Backspace);
        else if (ascii) QTest::keyClicks(edit, text);
        else edit->insert(text);  // the test keyboard knows ASCII only
    }

    QTemporaryDir dir;
    std::shared_ptr<QSettings> prefs;
    async::StreamController<Company> profiles{async::StreamOptions{.broadcast = true}};
    std::shared_ptr<RecordingCompanyStore> store = std::make_shared<RecordingCompanyStore>(profiles);
    std::shared_ptr<FakePicker> picker = std::make_shared<FakePicker>();
    std::shared_ptr<router::Router> router;
    std::unique_ptr<QWidget> routerView;
    std::unique_ptr<state::ProviderContainer> container;
    std::unique_ptr<QWidget> window;
};

}  // namespace company_screens
