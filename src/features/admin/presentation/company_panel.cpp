/*
 * Shows one of three pages in a stacked layout, a spinner, the fields or an error view, and picks
 * it from each state of the profile stream. The first usable profile builds the fields; later ones
 * refresh only the parts that mirror stored data. User actions run as coroutines that read the
 * widgets, call the controller and report failures in a snack bar. They never write profile_
 * themselves, which is set from the stream alone. Two flags link these paths: stale_ stops the
 * name and mail saves while another profile is on its way, and busy_ disables controls during a
 * logo change.
 */
#include "features/admin/presentation/company_panel.h"

#include "async/task.h"
#include "core/l10n/providers.h"
#include "core/theme/responsive.h"
#include "core/widgets/ask_photo_source.h"
#include "core/widgets/error_view.h"
#include "features/auth/presentation/auth_field.h"
#include "features/company/data/providers.h"
#include "features/company/presentation/company_controller.h"
#include "features/company/presentation/company_logo.h"
#include "features/entries/data/photo_service.h"
#include "features/entries/data/photo_service_provider.h"
#include "features/settings/presentation/settings_section.h"
#include "log/developer_log.h"
#include "ui/buttons.h"
#include "ui/controls.h"
#include "ui/flow_layout.h"
#include "ui/progress.h"
#include "ui/snack_bar.h"
#include "ui/text.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedLayout>

using namespace Qt::StringLiterals;

namespace {

}  // namespace

// The watches are registered last because their callbacks use section_, pages_ and spinner_, which
// hold no value until they are set here.
CompanyPanel::CompanyPanel(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), watcher_(container) {
    setObjectName(u"companyPanel"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    // pages_ is installed on this widget, so pages_->parentWidget() hands it back later as the
    // parent for the fields and the error view.
    auto* holder = new QWidget;
    pages_ = new QStackedLayout(holder);
    pages_->setContentsMargins(0, 0, 0, 0);
    spinner_ = new QWidget(holder);
    auto* centre = new QVBoxLayout(spinner_);
    centre->setContentsMargins(0, 24, 0, 8);
    centre->addWidget(new ui::CircularProgress(28, 2.5, spinner_), 0, Qt::AlignCenter);
    pages_->addWidget(spinner_);
    section_ = new SettingsSection({.icon = u"business"_s, .child = holder}, this);
    outer->addWidget(section_);

    // Keeps the controller in use while the panel shows.
    watcher_.watch(companyControllerProvider, [](const CompanyController::Status&) {});
    watcher_.watch(appL10nProvider, [this](const AppL10n& l10n) { retext(l10n); });
    watcher_.watch(companyStreamProvider, [this](const state::AsyncValue<Company>& value) { onProfile(value); });
}

// Having fields is not enough: once built they stay in the stack behind the spinner or the error
// view, so the current page decides.
bool CompanyPanel::showsFields() const { return fields_ && pages_->currentWidget() == fields_; }
bool CompanyPanel::showsSpinner() const { return pages_->currentWidget() == spinner_; }

// Tests loading before value and value before error, because a loading or failed state can still
// carry an earlier value. A state that is none of the three leaves the page as it is.
void CompanyPanel::onProfile(const state::AsyncValue<Company>& value) {
    if (value.isLoading()) {
        // The profile starts again: after a firm switch (or for another
        // account) the value it still carries is the previous firm's. Until
        // the new one has come, nothing shows and nothing can be written.
        if (fields_) stale_ = true;
        pages_->setCurrentWidget(spinner_);
        return;
    }
    // A failed start carries the previous profile along: that is not the
    // profile the fields may be filled from.
    const bool replaced = !fields_ || stale_;
    // An error that comes with a value is tolerated only when the fields already belong to that
    // value. Switching from firm A to B: loading with A sets stale_ and shows the spinner; a
    // failure still carrying A has replaced true and goes on to the error view; B arriving without
    // an error refills the fields and clears stale_. A failure with stale_ false keeps the fields
    // on screen.
    if (value.hasValue() && !(replaced && value.hasError())) {
        // Must be set before buildFields, which ends up in refresh through retext; refresh does
        // nothing without a profile.
        profile_ = value.requireValue();
        if (!fields_) {
            buildFields(*profile_);
        } else if (stale_) {
            // The fields are filled from the firm they will write to.
            name_->setText(profile_->name);
            recipient_->setText(profile_->notificationEmail);
            stale_ = false;
        }
        // Runs for each accepted profile. It leaves the name and the address alone, so text being
        // typed survives an update of the same firm.
        refresh();
        pages_->setCurrentWidget(fields_);
        return;
    }
    if (value.hasError()) {
        // The view is created on the first failure and reused afterwards, so the stack never holds
        // more than one. Its retry invalidates the stream provider, and the outcome comes back
        // through onProfile.
        if (!errorView_) {
            errorView_ = new ErrorView(watcher_.container(), value.error(),
                                       [this] { watcher_.container().invalidate(companyStreamProvider); },
                                       pages_->parentWidget());
            pages_->addWidget(errorView_);
        } else {
            errorView_->setError(value.error());
        }
        pages_->setCurrentWidget(errorView_);
    }
}

// Runs once, for the first usable profile; from then on fields_ is set and the same widgets are
// refilled. Controls are created without texts, which retext supplies at the end.
void CompanyPanel::buildFields(const Company& company) {
    fields_ = new QWidget(pages_->parentWidget());
    auto* column = new QVBoxLayout(fields_);
    column->setContentsMargins(0, 16, 0, 0);
    column->setSpacing(16);

    // Starts in the same direction that logoAbove_ == false stands for; arrange relies on the two
    // agreeing.
    logoRow_ = new QBoxLayout(QBoxLayout::LeftToRight);
    logoRow_->setSpacing(20);
    logo_ = new CompanyLogo(company.logo, company.name, 76, fields_);
    logoRow_->addWidget(logo_, 0, Qt::AlignTop);
    auto* nameColumn = new QVBoxLayout;
    nameColumn->setSpacing(12);
    name_ = new AuthField({.icon = u"storefront"_s, .capitalizeWords = true}, fields_);
    name_->setText(company.name);
    connect(name_, &AuthField::submitted, this, [this] {
        async::spawn(saveNameNow(), u"saving the firm's name failed"_s, u"admin"_s);
    });
    nameColumn->addWidget(name_);
    auto* buttons = new QWidget(fields_);
    auto* flow = new ui::FlowLayout(buttons, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    changeLogo_ = ui::makeButton(ui::ButtonVariant::outlined, {}, u"image"_s, 18, buttons);
    changeLogo_->setObjectName(u"changeLogo"_s);
    removeLogo_ = ui::makeButton(ui::ButtonVariant::text, {}, {}, 18, buttons);
    removeLogo_->setObjectName(u"removeLogo"_s);
    saveName_ = ui::makeButton(ui::ButtonVariant::filled, {}, {}, 18, buttons);
    saveName_->setObjectName(u"saveName"_s);
    for (QPushButton* b : {changeLogo_, removeLogo_, saveName_}) flow->addWidget(b);
    nameColumn->addWidget(buttons);
    logoRow_->addLayout(nameColumn, 1);
    column->addLayout(logoRow_);
    connect(changeLogo_, &QPushButton::clicked, this, [this] {
        if (!busy_) async::spawn(pickLogo(), u"changing the logo failed"_s, u"admin"_s);
    });
    connect(removeLogo_, &QPushButton::clicked, this, [this] {
        if (!busy_) async::spawn(removeLogoNow(), u"removing the logo failed"_s, u"admin"_s);
    });
    connect(saveName_, &QPushButton::clicked, this, [this] {
        if (!busy_) async::spawn(saveNameNow(), u"saving the firm's name failed"_s, u"admin"_s);
    });

    // The protocol mails.
    auto* divider = new QFrame(fields_);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    auto* switchRow = new QHBoxLayout;
    switchRow->setSpacing(16);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    switchTitle_ = new ui::Text({}, ui::TextRole::bodyLarge, fields_);
    switchTitle_->setWordWrap(true);
    switchText_ = new ui::Text({}, ui::TextRole::bodySmall, fields_);
    switchText_->setColorRole(ui::ColorRole::onSurfaceVariant);
    switchText_->setWordWrap(true);
    texts->addWidget(switchTitle_);
    texts->addWidget(switchText_);
    switchRow->addLayout(texts, 1);
    switch_ = new ui::Switch(fields_);
    switch_->setObjectName(u"notificationsSwitch"_s);
    switch_->setCheckable(true);
    // Set before toggled is connected. The other way round, loading a profile with the mails
    // switched on would at once start a save of that same value.
    switch_->setChecked(company.notificationsEnabled);
    switchRow->addWidget(switch_, 0, Qt::AlignVCenter);
    column->addLayout(switchRow);
    // A flip is saved immediately, with the new state passed along. toggled also fires when code
    // changes the switch, so such code has to block the signal, as refresh does.
    connect(switch_, &QAbstractButton::toggled, this, [this](bool on) {
        async::spawn(saveNotificationsNow(on), u"saving the protocol mails failed"_s, u"admin"_s);
    });

    recipient_ = new AuthField({.icon = u"alternate_email"_s}, fields_);
    recipient_->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    recipient_->setText(company.notificationEmail);
    // Passing no state means that the address is saved together with whatever the switch shows.
    // The button below does the same.
    connect(recipient_, &AuthField::submitted, this, [this] {
        if (!busy_) async::spawn(saveNotificationsNow(std::nullopt), u"saving the protocol mails failed"_s, u"admin"_s);
    });
    column->addWidget(recipient_);
    saveNotifications_ = ui::makeButton(ui::ButtonVariant::outlined, {}, {}, 18, fields_);
    saveNotifications_->setObjectName(u"saveNotifications"_s);
    connect(saveNotifications_, &QPushButton::clicked, this, [this] {
        if (!busy_) async::spawn(saveNotificationsNow(std::nullopt), u"saving the protocol mails failed"_s, u"admin"_s);
    });
    column->addWidget(saveNotifications_, 0, Qt::AlignLeft);

    pages_->addWidget(fields_);
    // Has to wait until all controls exist, since retext uses every one of them as soon as fields_
    // is set. arrange and setBusy then apply the window width and the busy state, both of which
    // may have been settled before there were fields.
    retext(watcher_.read(appL10nProvider));
    arrange();
    setBusy(busy_);
}

// Copies the stored profile into the parts that follow it. Besides new profiles, a language change
// calls it for the hint, and a refused save calls it to put the switch back.
void CompanyPanel::refresh() {
    if (!fields_ || !profile_) return;
    logo_->setLogo(profile_->logo);
    logo_->setName(profile_->name);
    removeLogo_->setVisible(profile_->hasLogo());
    {
        // setChecked emits toggled when the value changes, which would send the profile just
        // received back as a new save. The block ends with this scope, so the user's next flip is
        // heard again.
        const QSignalBlocker quiet(switch_);
        switch_->setChecked(profile_->notificationsEnabled);
    }
    const AppL10n l = watcher_.read(appL10nProvider);
    // The hint follows the stored setting and not the switch, so it does not change while a flip
    // is still being saved.
    recipient_->setSupportingText(profile_->notificationsEnabled ? QString()
                                                                  : l.pick(u"Es werden keine Mails verschickt."_s,
                                                                           u"No mails are being sent."_s,
                                                                           u"Nuk po dërgohet asnjë email."_s));
}

// Can run before the fields exist, when only the section's title and subtitle are there to
// translate. buildFields calls it again for the rest.
void CompanyPanel::retext(const AppL10n& l) {
    section_->setTitle(l.pick(u"Firma"_s, u"Company"_s, u"Kompania"_s));
    section_->setSubtitle(l.pick(u"Wird auf der Startseite und im Ausdruck angezeigt."_s,
                                 u"Shown on the home page and on printed reports."_s,
                                 u"Shfaqet në kryefaqe dhe në raportet e printuara."_s));
    if (!fields_) return;
    name_->setLabel(l.pick(u"Firmenname"_s, u"Company name"_s, u"Emri i firmës"_s));
    changeLogo_->setText(l.pick(u"Logo ändern"_s, u"Change logo"_s, u"Ndrysho logon"_s));
    removeLogo_->setText(l.pick(u"Logo entfernen"_s, u"Remove logo"_s, u"Hiq logon"_s));
    saveName_->setText(l.pick(u"Speichern"_s, u"Save"_s, u"Ruaj"_s));
    switchTitle_->setText(l.pick(u"Protokoll-Mails"_s, u"Protocol emails"_s, u"Emailet e protokollit"_s));
    switchText_->setText(
        l.pick(u"Nach jeder neuen Zeile geht eine Zusammenfassung an diese Adresse. Abschalten, um keine Mails mehr zu erhalten."_s,
               u"Every new row is summarised to this address. Switch it off to stop the mails."_s,
               u"Çdo rresht i ri përmblidhet te kjo adresë. Fikeni për të ndalur emailet."_s));
    // The switch gets its visible wording from a separate label, so a screen reader needs that
    // title as its name. It must follow the setText on switchTitle_.
    switch_->setAccessibleName(switchTitle_->sourceText());
    recipient_->setLabel(l.pick(u"Empfänger"_s, u"Recipient"_s, u"Marrësi"_s));
    saveNotifications_->setText(l.pick(u"Speichern"_s, u"Save"_s, u"Ruaj"_s));
    for (QPushButton* b : {changeLogo_, removeLogo_, saveName_, saveNotifications_}) b->setAccessibleName(b->text());
    // The hint under the address is also translated text, but whether it shows depends on the
    // profile, so refresh sets it.
    refresh();
}

// The flag is kept even while there are no fields; buildFields applies it to the new controls.
void CompanyPanel::setBusy(bool busy) {
    busy_ = busy;
    if (!fields_) return;
    // The element type is spelled out because the controls have different classes and a plain
    // braced list could not deduce one.
    for (QWidget* w : std::initializer_list<QWidget*>{changeLogo_, removeLogo_, saveName_, switch_, recipient_,
                                                       saveNotifications_})
        w->setEnabled(!busy);
}

void CompanyPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange();
}

// Puts the logo above the name in a compact window and beside it otherwise. A resize can come
// before the fields exist, hence the check for logoRow_.
void CompanyPanel::arrange() {
    if (!logoRow_) return;
    const bool above = ResponsiveContext::isCompact(this);
    // Skips the relayout while nothing changes, since this runs on every resize. In a wide window
    // the first call finds false == false and LeftToRight and returns; once compact, above is
    // true, so the row turns to TopToBottom and the logo is centred.
    if (above == logoAbove_ && logoRow_->direction() == (above ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight))
        return;
    logoAbove_ = above;
    logoRow_->setDirection(above ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    logoRow_->setAlignment(logo_, above ? Qt::AlignHCenter : Qt::AlignTop);
}

// Hides earlier messages first, so the result of the latest action is not kept waiting behind an
// older one.
void CompanyPanel::showMessage(const QString& text) {
    ui::hideSnackBars(this);
    ui::showSnackBar(this, text);
}

// Each action reads what it needs before its first wait and touches the
// panel afterwards only while it still exists.

QCoro::Task<void> CompanyPanel::saveNameNow() {
    // While stale_ is set, the name field still holds the previous firm's name, and saving would
    // write it to the new one.
    if (!fields_ || stale_) co_return;
    QPointer<CompanyPanel> self = this;
    auto& container = watcher_.container();
    // The text is read here, before the wait, so later typing does not change what is being saved.
    auto saving = container.read(companyControllerProvider.notifier()).saveName(name_->text());
    const bool ok = co_await std::move(saving);
    // self turns null if the panel is destroyed during the wait; from here on members may be used
    // only after this check.
    if (!self) co_return;
    const AppL10n l = container.read(appL10nProvider);
    showMessage(ok ? l.pick(u"Gespeichert"_s, u"Saved"_s, u"U ruajt"_s) : l.somethingWentWrong());
}

QCoro::Task<void> CompanyPanel::saveNotificationsNow(std::optional<bool> switched) {
    // The address and the on/off setting are stored by one call, so each save sends both,
    // whichever of them the user changed.
    if (!fields_ || !profile_ || stale_) co_return;
    QPointer<CompanyPanel> self = this;
    auto& container = watcher_.container();
    // The switch shows the stored value, or the one just chosen while its
    // save is on its way.
    const bool enabled = switched.value_or(switch_->isChecked());
    auto saving = container.read(companyControllerProvider.notifier()).saveNotifications(recipient_->text(), enabled);
    const bool ok = co_await std::move(saving);
    if (!self) co_return;
    const AppL10n l = container.read(appL10nProvider);
    // A refused switch goes back to what is stored.
    if (!ok) refresh();
    showMessage(ok ? l.pick(u"Gespeichert"_s, u"Saved"_s, u"U ruajt"_s) : l.somethingWentWrong());
}

// Asks for a source, picks the image and stores it. Success stays silent, because the new logo
// shows once the profile brings it.
QCoro::Task<void> CompanyPanel::pickLogo() {
    QPointer<CompanyPanel> self = this;
    auto& container = watcher_.container();
    auto asking = askPhotoSource(this);
    const std::optional<PhotoSource> source = co_await std::move(asking);
    // No source means that the question was dismissed. The panel is not busy yet, so leaving here
    // has nothing to undo.
    if (!source || !self) co_return;
    setBusy(true);
    const auto photos = container.read(photoServiceProvider);
    // The exception is kept and not handled in the catch block, so that success, refusal and
    // failure share one way out, which also ends the busy state.
    std::exception_ptr failure;
    // Starts as true so that choosing no image counts as neither stored nor failed: setLogo is
    // skipped and the method ends without a message.
    bool stored = true;
    try {
        auto picking = photos->pickImageBytes(*source);
        const std::optional<QByteArray> bytes = co_await std::move(picking);
        if (bytes) {
            auto storing = container.read(companyControllerProvider.notifier()).setLogo(*bytes);
            stored = co_await std::move(storing);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Logged before the check for self, so a failure is recorded even when the panel has gone.
    if (failure) devlog::write(u"changing the logo failed"_s, u"admin"_s, failure);
    if (!self) co_return;
    setBusy(false);
    if (!failure && stored) co_return;
    const AppL10n l = container.read(appL10nProvider);
    // A refusal by the controller carries no exception, so it gets the general message. The reason
    // is appended only when photoErrorText has one for the exception.
    const std::optional<QString> why = failure ? photoErrorText(l, failure) : std::nullopt;
    showMessage(why ? l.somethingWentWrong() + u" — "_s + *why : l.somethingWentWrong());
}

// Removing is storing no logo. Only a failure is reported; the picture and this button follow the
// stored profile.
QCoro::Task<void> CompanyPanel::removeLogoNow() {
    QPointer<CompanyPanel> self = this;
    auto& container = watcher_.container();
    auto removing = container.read(companyControllerProvider.notifier()).setLogo(std::nullopt);
    const bool ok = co_await std::move(removing);
    if (ok || !self) co_return;
    showMessage(container.read(appL10nProvider).somethingWentWrong());
}
