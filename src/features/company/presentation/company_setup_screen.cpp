/*
 * Walks a firm's owner through a four-step set-up wizard and paints the round colour buttons it
 * offers. The first profile to arrive becomes the working copy work_ and triggers the one build of
 * the widgets; later profiles refresh the stored logo. Answers go into work_, while the typed name
 * stays in its field until the end. Step, language and busy changes pass through render, which
 * hands the wizard a fresh set of options, and refreshLook brings logos, swatches and summary in
 * line with the answers. Finishing joins work_ with the name, saves it and goes to the home route.
 */
#include "features/company/presentation/company_setup_screen.h"

#include "async/task.h"
#include "core/l10n/providers.h"
#include "core/widgets/app_card.h"
#include "core/widgets/choice_grid.h"
#include "core/widgets/wizard_scaffold.h"
#include "features/auth/presentation/auth_field.h"
#include "features/company/data/providers.h"
#include "features/company/presentation/company_logo.h"
#include "features/company/presentation/logo_upload.h"
#include "features/company/presentation/firm_choices.h"
#include "log/developer_log.h"
#include "routing/app_router.h"
#include "ui/buttons.h"
#include "ui/icons.h"
#include "ui/progress.h"
#include "ui/snack_bar.h"
#include "ui/text.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// An unanswered question is stored as an empty string; the grid gets nullopt for it, so no tile is
// asked for, instead of a search for a tile with an empty label.
std::optional<QString> selection(const QString& answer) {
    return answer.isEmpty() ? std::nullopt : std::optional<QString>(answer);
}

}  // namespace

// The button has no text, so its stored value serves as accessible name and tool tip. The rings
// use theme colours, hence the repaint when the theme changes.
ColorSwatch::ColorSwatch(QColor color, QWidget* parent) : QAbstractButton(parent), color_(color) {
    setCheckable(true);
    setFixedSize(diameter, diameter);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(storedValue());
    setToolTip(storedValue());
    ui::onThemeChanged(this, [this] { update(); });
}

// QColor(0x1D4ED8) gives "#1d4ed8". refreshLook compares this string exactly with the accent
// colour in the working copy, so a change of format or letter case would leave already stored
// colours without a checked swatch.
QString ColorSwatch::storedValue() const { return color_.name(QColor::HexRgb).toLower(); }

void ColorSwatch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(0, 0, diameter, diameter);
    p.setPen(Qt::NoPen);
    p.setBrush(color_);
    p.drawEllipse(circle);
    if (hasFocus()) {
        p.setPen(QPen(ui::withOpacity(ui::Theme::of().colorScheme.primary, 0.5), 2));
        // A pen is centred on its outline, so the 2 px focus ring is drawn 1 px further in and its
        // outer edge meets the edge of the circle instead of being clipped.
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(circle.adjusted(1, 1, -1, -1));
    }
    if (!isChecked()) return;
    const qreal ring = 2.5;
    p.setPen(QPen(ui::Theme::of().colorScheme.onSurface, ring));
    p.setBrush(Qt::NoBrush);
    // Inset by half the pen again: 1.25 px on each side of the 38 px circle gives an outline 35.5
    // px wide, whose stroke ends exactly at the widget's edge.
    p.drawEllipse(circle.adjusted(ring / 2, ring / 2, -ring / 2, -ring / 2));
    ui::paintSymbol(p, circle, u"check"_s, Qt::white, 18);
}

// The order here is the order of the swatches on the page. The constructor taking a plain RGB
// number ignores alpha, so these colours are opaque.
QList<QColor> CompanySetupScreen::accentColors() {
    return {QColor(0x1D4ED8), QColor(0x0F766E), QColor(0xB4402C), QColor(0x6B4FA8), QColor(0x0E7490), QColor(0x1F2937)};
}

CompanySetupScreen::CompanySetupScreen(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), watcher_(container) {
    setObjectName(u"companySetupScreen"_s);
    ui::markSurface(this);
    setAutoFillBackground(true);
    pages_ = new QStackedLayout(this);
    pages_->setContentsMargins(0, 0, 0, 0);
    spinnerPage_ = new QWidget(this);
    auto* centre = new QVBoxLayout(spinnerPage_);
    centre->addWidget(new ui::CircularProgress(36, 3, spinnerPage_), 0, Qt::AlignCenter);
    // The first page added to a stacked layout becomes the current one, so the spinner shows until
    // onProfile switches to the wizard.
    pages_->addWidget(spinnerPage_);

    watcher_.watch(appL10nProvider, [this](const AppL10n& l10n) {
        // Before the wizard exists there is nothing to translate; build reads the current language
        // itself.
        if (!wizard_) return;
        // The grids come first, because render passes their pointers to the wizard as step bodies.
        // The name field is not rebuilt, so typed text survives a language change.
        rebuildGrids(l10n);
        render();
    });
    // Until a profile has arrived (also when the stream failed first) the
    // spinner stays.
    watcher_.watch(companyStreamProvider, [this](const state::AsyncValue<Company>& value) {
        if (value.hasValue()) onProfile(value.requireValue());
    });
}

bool CompanySetupScreen::showsWizard() const { return wizard_ && pages_->currentWidget() == wizard_; }

QString CompanySetupScreen::summaryName() const { return summaryName_ ? summaryName_->sourceText() : QString(); }
QString CompanySetupScreen::summaryDetails() const {
    // Asks for isHidden, not isVisible: the line also counts as not visible while another step is
    // on screen, whereas isHidden tells whether refreshLook hid it for lack of answers.
    return summaryDetails_ && !summaryDetails_->isHidden() ? summaryDetails_->sourceText() : QString();
}

void CompanySetupScreen::onProfile(const Company& company) {
    storedLogo_ = company.logo;
    if (!work_) {
        // The first profile is the working copy; later ones only bring the logo.
        work_ = company;
        // work_ must be set before this call, since build ends by making the grids from its
        // answers. The name can be filled in only afterwards, when its field exists.
        build();
        name_->setText(company.name);
        pages_->setCurrentWidget(wizard_);
        render();
    }
    // Needed for later profiles, which may bring a new logo, and also for the first: setting an
    // empty name into an empty field emits no textChanged, so nothing else would fill the look.
    refreshLook();
}

// Runs once, from onProfile. Most labels start empty here and get their text in render, so a
// language change needs no second build.
void CompanySetupScreen::build() {
    wizard_ = new WizardScaffold({}, this);
    pages_->addWidget(wizard_);

    later_ = ui::makeButton(ui::ButtonVariant::text, {}, {}, 18, wizard_);
    connect(later_, &QPushButton::clicked, this, [this] {
        if (!busy_) async::spawn(finish(true), u"finishing the set-up failed"_s, u"company"_s);
    });

    // The firm's look: name, logo, colour.
    look_ = new QWidget(this);
    auto* look = new QVBoxLayout(look_);
    look->setContentsMargins(0, 0, 0, 0);
    look->setSpacing(0);
    name_ = new AuthField({.capitalizeWords = true}, look_);
    // Each keystroke reaches both logos and the summary at once, but not work_; finish reads the
    // field when it saves.
    connect(name_->edit(), &QLineEdit::textChanged, this, [this] { refreshLook(); });
    look->addWidget(name_);
    look->addSpacing(20);
    auto* logoRow = new QHBoxLayout;
    logoRow->setSpacing(16);
    lookLogo_ = new CompanyLogo(std::nullopt, {}, 64, look_);
    logoRow->addWidget(lookLogo_);
    upload_ = ui::makeButton(ui::ButtonVariant::outlined, {}, u"upload"_s, 18, look_);
    connect(upload_, &QPushButton::clicked, this, [this] {
        if (!busy_) async::spawn(uploadLogo(), u"uploading the logo failed"_s, u"company"_s);
    });
    logoRow->addWidget(upload_, 0, Qt::AlignVCenter);
    logoRow->addStretch(1);
    look->addLayout(logoRow);
    look->addSpacing(20);
    colourLabel_ = new ui::Text({}, ui::TextRole::labelLarge, look_);
    colourLabel_->setColorRole(ui::ColorRole::onSurfaceVariant);
    look->addWidget(colourLabel_);
    look->addSpacing(10);
    auto* swatchRow = new QHBoxLayout;
    swatchRow->setSpacing(12);
    for (const QColor& colour : accentColors()) {
        auto* swatch = new ColorSwatch(colour, look_);
        connect(swatch, &QAbstractButton::clicked, this, [this, swatch] {
            work_ = work_->copyWith({.accentColor = swatch->storedValue()});
            // A checkable button toggles itself before clicked is emitted, so a click on the
            // chosen swatch has just unchecked it. refreshLook sets each swatch from work_ again,
            // which checks it once more and unchecks the others.
            refreshLook();
        });
        swatches_.append(swatch);
        swatchRow->addWidget(swatch);
    }
    swatchRow->addStretch(1);
    look->addLayout(swatchRow);
    // A child that is not hidden would appear with the screen, outside the wizard. The look stays
    // hidden until render passes it on as the body of its step; the same goes for the summary and
    // the grids.
    look_->hide();

    // The summary.
    auto* summaryBody = new QWidget;
    auto* summaryRow = new QHBoxLayout(summaryBody);
    summaryRow->setContentsMargins(0, 0, 0, 0);
    summaryRow->setSpacing(16);
    summaryLogo_ = new CompanyLogo(std::nullopt, {}, 52, summaryBody);
    summaryRow->addWidget(summaryLogo_, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    summaryName_ = new ui::Text({}, ui::TextRole::titleLarge, summaryBody);
    summaryName_->setWordWrap(true);
    texts->addWidget(summaryName_);
    summaryDetails_ = new ui::Text({}, ui::TextRole::bodyMedium, summaryBody);
    summaryDetails_->setColorRole(ui::ColorRole::onSurfaceVariant);
    summaryDetails_->setWordWrap(true);
    texts->addWidget(summaryDetails_);
    summaryRow->addLayout(texts, 1);
    summary_ = new AppCard({.child = summaryBody, .insets = {20, 20, 20, 20}}, this);
    summary_->hide();

    rebuildGrids(watcher_.read(appL10nProvider));
}

// The tiles' labels are the stored answers, so the grids are made anew in
// each language.
void CompanySetupScreen::rebuildGrids(const AppL10n& l10n) {
    // Both pointers are null on the first call. The old grid may still be the wizard's current
    // body, so it is hidden now and deleted from the event loop. Callers must call render
    // afterwards to hand over the new grids; onProfile and the language watcher both do.
    for (ChoiceGrid* old : {tradeGrid_, teamGrid_})
        if (old) {
            old->hide();
            old->deleteLater();
        }
    tradeGrid_ = new ChoiceGrid({.options = tradeOptions(l10n),
                                 .selected = selection(work_->industry),
                                 .onSelect = [this](const QString& label) {
                                     // The answer goes into the working copy, then the tile is
                                     // marked, then the summary is updated. Nothing is stored
                                     // until finish. The callback reaches the grid through the
                                     // member, which names the current one after a rebuild.
                                     work_ = work_->copyWith({.industry = label});
                                     tradeGrid_->setSelected(label);
                                     refreshLook();
                                 }},
                                this);
    QList<ChoiceGrid::Option> sizes = teamSizeOptions(l10n);
    for (ChoiceGrid::Option& option : sizes) option.icon = u"group"_s;
    teamGrid_ = new ChoiceGrid({.options = sizes,
                                .selected = selection(work_->teamSize),
                                .onSelect = [this](const QString& label) {
                                    work_ = work_->copyWith({.teamSize = label});
                                    teamGrid_->setSelected(label);
                                    refreshLook();
                                }},
                               this);
    tradeGrid_->hide();
    teamGrid_->hide();
}

// Puts the whole page together from step_, busy_ and the language, so whoever changes one of these
// must call it again. It can be repeated freely: it sets texts and options and creates no widgets.
void CompanySetupScreen::render() {
    if (!wizard_) return;
    const AppL10n l = watcher_.read(appL10nProvider);
    static const QString titles[stepCount][3] = {
        {u"Was für ein Betrieb sind Sie?"_s, u"What kind of business are you?"_s, u"Çfarë lloj firme jeni?"_s},
        {u"Wie viele arbeiten mit?"_s, u"How many of you are there?"_s, u"Sa veta punoni?"_s},
        {u"Ihr Auftritt"_s, u"Your look"_s, u"Pamja juaj"_s},
        {u"Alles bereit"_s, u"All set"_s, u"Gati"_s}};
    static const QString hints[stepCount][3] = {
        {u"Damit die Beispiele und Vorlagen zu Ihrer Arbeit passen."_s,
         u"So the examples and templates match your work."_s,
         u"Që shembujt dhe modelet t'i përshtaten punës suaj."_s},
        {u"Nur zur Orientierung — Sie können jederzeit mehr freigeben."_s,
         u"Just for orientation — you can approve more at any time."_s,
         u"Vetëm për orientim — mund të aprovoni më shumë kurdo."_s},
        {u"Logo und Farbe erscheinen auf jeder Rechnung und jedem Angebot."_s,
         u"The logo and colour appear on every invoice and quote."_s,
         u"Logoja dhe ngjyra dalin në çdo faturë dhe ofertë."_s},
        {u"Sie können sofort loslegen — die restlichen Angaben ergänzen Sie später in den Einstellungen."_s,
         u"You can start right away — the rest is filled in later under settings."_s,
         u"Mund të filloni menjëherë — pjesën tjetër e plotësoni më vonë te cilësimet."_s}};
    // Indexed by step, like titles and hints, so the three must keep the same order. goTo also
    // counts on the look standing at index 2 when it sets the focus.
    QWidget* bodies[stepCount] = {tradeGrid_, teamGrid_, look_, summary_};
    const bool last = step_ == stepCount - 1;

    later_->setText(l.pick(u"Später erledigen"_s, u"Do this later"_s, u"Bëje më vonë"_s));
    later_->setAccessibleName(later_->text());
    later_->setEnabled(!busy_);
    upload_->setText(l.pick(u"Logo hochladen"_s, u"Upload logo"_s, u"Ngarko logon"_s));
    upload_->setAccessibleName(upload_->text());
    upload_->setEnabled(!busy_);
    name_->setLabel(l.pick(u"Wie heißt Ihr Betrieb?"_s, u"What is your business called?"_s, u"Si quhet firma juaj?"_s));
    colourLabel_->setText(l.pick(u"Farbe"_s, u"Colour"_s, u"Ngjyra"_s));

    WizardScaffold::Options o;
    o.stepLabel = l.pick(u"Schön, dass Sie da sind"_s, u"Good to have you here"_s, u"Mirë se erdhët"_s);
    o.topAction = later_;
    o.title = l.pick(titles[step_][0], titles[step_][1], titles[step_][2]);
    o.subtitle = l.pick(hints[step_][0], hints[step_][1], hints[step_][2]);
    o.body = bodies[step_];
    o.stepCount = stepCount;
    o.currentStep = step_;
    o.primaryLabel = last ? l.pick(u"Loslegen"_s, u"Get started"_s, u"Fillo"_s)
                          : l.pick(u"Weiter"_s, u"Continue"_s, u"Vazhdo"_s);
    // last is captured by value while step_ is read on the click. They agree because goTo renders
    // after each step change, which replaces this callback. With four steps, steps 0 to 2 move on
    // and step 3 saves.
    o.onPrimary = [this, last] {
        if (last) async::spawn(finish(false), u"finishing the set-up failed"_s, u"company"_s);
        else goTo(step_ + 1);
    };
    if (!last) {
        o.secondaryLabel = l.pick(u"Später ausfüllen"_s, u"Fill in later"_s, u"Plotëso më vonë"_s);
        // Moves on just as the primary button does; a tile already picked on this step keeps its
        // place in work_.
        o.onSecondary = [this] { goTo(step_ + 1); };
    }
    if (step_ > 0) o.onBack = [this] { goTo(step_ - 1); };
    o.backLabel = l.pick(u"Zurück"_s, u"Back"_s, u"Prapa"_s);
    o.busy = busy_;
    wizard_->setOptions(std::move(o));
}

// The logo squares, the swatches and the summary, from the answers so far,
// the typed name and the stored logo.
void CompanySetupScreen::refreshLook() {
    // Without a working copy or wizard the widgets below do not exist yet.
    if (!work_ || !wizard_) return;
    const QString typed = name_->text();
    for (CompanyLogo* logo : {lookLogo_, summaryLogo_}) {
        logo->setLogo(storedLogo_);
        logo->setName(typed);
    }
    // This loop is what keeps at most one swatch checked, as the buttons are in no exclusive
    // group. A stored colour outside the offered ones leaves all of them unchecked.
    for (ColorSwatch* swatch : swatches_) swatch->setChecked(work_->accentColor == swatch->storedValue());
    // A blank name falls back to the loaded one, by the same rule finish uses, so the summary
    // shows the name that would be saved.
    summaryName_->setText(typed.trimmed().isEmpty() ? work_->name : typed);
    QStringList details;
    // Blank answers are skipped before joining, so a single answer stands without a separator.
    // With none the line is hidden and takes no room in the layout.
    for (const QString& answer : {work_->industry, work_->teamSize})
        if (!answer.trimmed().isEmpty()) details.append(answer);
    summaryDetails_->setText(details.join(u" · "_s));
    summaryDetails_->setVisible(!details.isEmpty());
}

// Steps outside 0 to 3 are ignored, and so is any move during a save or upload. The focus is set
// after render, once the look has been handed to the wizard as its body.
void CompanySetupScreen::goTo(int step) {
    if (busy_ || step < 0 || step >= stepCount) return;
    step_ = step;
    render();
    if (step_ == 2) name_->edit()->setFocus(Qt::OtherFocusReason);
}

// Rendering again is what carries the flag to the buttons and the wizard; setting busy_ alone
// would change nothing on screen.
void CompanySetupScreen::setBusy(bool busy) {
    busy_ = busy;
    render();
}

// Saves the answers with the set-up marked done, from the last step or from "do this later". A
// call while busy returns at once, so a double click cannot start two saves.
QCoro::Task<void> CompanySetupScreen::finish(bool later) {
    if (!work_ || busy_) co_return;
    // The screen can be destroyed while the save is awaited. The pointer then turns null, which is
    // checked before any member is used again.
    QPointer<CompanySetupScreen> self = this;
    setBusy(true);
    const QString typed = name_->text();
    // Leaving early keeps the name the wizard loaded; the store trims it.
    const QString name = later || typed.trimmed().isEmpty() ? work_->name : typed;
    // The name and the done mark go into a copy. work_ stays as it was, so a failed save leaves
    // the wizard ready for another try.
    const Company company = work_->copyWith({.name = name, .setupDone = true});
    auto repository = watcher_.read(companyRepositoryProvider);
    std::exception_ptr failure;
    try {
        auto task = repository->saveProfile(company);
        co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    // Logged before the check on the screen, because it touches no member and the failure should
    // be recorded even when the page has gone.
    if (failure) devlog::write(u"finishing the set-up failed"_s, u"company"_s, failure);
    if (!self) co_return;
    if (failure) {
        ui::showSnackBar(this, watcher_.read(appL10nProvider).pick(u"Etwas ist schiefgelaufen"_s,
                                                                   u"Something went wrong"_s, u"Diçka shkoi keq"_s));
    } else {
        // The page is replaced later, never during this call.
        watcher_.read(goRouterProvider)->goNamed(u"home"_s);
    }
    // Reached after success and failure alike. After a failure it enables the buttons for another
    // try; after success it relies on the navigation not deleting the screen during the call
    // above.
    setBusy(false);
}

// The helper reports its start and end through setBusy, which also blocks finish and step changes
// meanwhile. The new picture is not set here: storedLogo_ changes when the company stream delivers
// the next profile to onProfile.
QCoro::Task<void> CompanySetupScreen::uploadLogo() {
    return uploadCompanyLogo(this, watcher_.container(), [this](bool busy) { setBusy(busy); });
}
