/*
 * Builds the settings page, a scrolling column of cards that follows the signed-in user, the
 * company, the administrator and guide flags, and the language. Each watched value is stored in a
 * member and followed by render(), which derives the visible rows from all members together, so
 * the values may arrive in any order. A language change runs retext(), which ends in render() as
 * well. Language and theme choices go to their controllers and come back to the rows through
 * watches. Sign-out and account deletion may outlast the page, so after waiting on the account
 * controller they use only the container and a guarded window pointer.
 */
#include "features/settings/presentation/settings_screen.h"

#include "async/task.h"
#include "core/l10n/providers.h"
#include "core/preferences/providers.h"
#include "core/widgets/app_card.h"
#include "core/widgets/app_pill.h"
#include "core/widgets/avatar.h"
#include "core/widgets/page_frame.h"
#include "core/widgets/page_header.h"
#include "features/auth/data/providers.h"
#include "features/auth/presentation/auth_controller.h"
#include "features/company/data/providers.h"
#include "features/reports/presentation/report_schedule_section.h"
#include "features/settings/presentation/settings_section.h"
#include "routing/app_router.h"
#include "ui/buttons.h"
#include "ui/dialog.h"
#include "ui/flow_layout.h"
#include "ui/icons.h"
#include "ui/snack_bar.h"
#include "ui/text.h"
#include "ui/theme.h"

#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace settings_detail {

namespace {

// A text and icon in the error colour on a button of any variant.
void paintInError(QPushButton* button, const QString& icon) {
    // The icon is given a colour role, while the text below needs a concrete colour in a style
    // sheet.
    button->setIcon(ui::symbolIcon(icon, ui::ColorRole::error));
    button->setIconSize(QSize(18, 18));
    // The style sheet holds the colour as fixed text and would keep the old theme's red, so it is
    // written once now and again on each theme change.
    auto restyle = [button] {
        button->setStyleSheet(u"QPushButton { color: %1; }"_s.arg(ui::cssColor(ui::Theme::of().colorScheme.error)));
    };
    restyle();
    ui::onThemeChanged(button, restyle);
}

// The first character (grapheme) of a name in capitals, or "?".
QString initialOf(const QString& name) {
    // An empty name has no boundary to look for and gets the question mark.
    if (name.isEmpty()) return u"?"_s;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, name);
    // One visible character may take several QChars: an "e" followed by a combining accent ends at
    // 2, and both are kept. If no boundary is found the result is negative, and a single QChar is
    // taken instead.
    const qsizetype end = finder.toNextBoundary();
    return name.left(end > 0 ? end : 1).toUpper();
}

// A label in small capitals above nothing, beside its value, in a bordered box.
class Fact : public QWidget {
public:
    explicit Fact(QWidget* parent) : QWidget(parent) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 8, 12, 8);
        row->setSpacing(8);
        label_ = new ui::Text({}, ui::TextRole::labelSmall, this);
        label_->setUpperCase(true);
        label_->setColorRole(ui::ColorRole::onSurfaceVariant);
        value_ = new ui::Text({}, ui::TextRole::bodyMedium, this);
        row->addWidget(label_);
        row->addWidget(value_);
        // The box should hug its texts and not stretch with the card, so both directions are
        // fixed. In return set() has to adjust the size whenever the texts change.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // A theme change affects both parts: the label's font is derived again, and the box is
        // repainted because paintEvent() looks up its colours at paint time.
        ui::onThemeChanged(this, [this] {
            restyleLabel();
            update();
        });
        restyleLabel();
    }
    // The texts can differ in length between languages, so the box is measured again after both
    // are in place.
    void set(const QString& label, const QString& value) {
        label_->setText(label);
        value_->setText(value);
        adjustSize();
    }
    QString value() const { return value_->text(); }

protected:
    void paintEvent(QPaintEvent*) override {
        const ui::ColorScheme& s = ui::Theme::of().colorScheme;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(s.outline, 1));
        // A colour scheme may leave the container colour unset; the plain surface colour stands in
        // for it.
        p.setBrush(s.surfaceContainerHigh.isValid() ? s.surfaceContainerHigh : s.surface);
        // A pen one unit wide is centred on its path. Moving the path in by half a unit keeps the
        // border inside the widget: at a width of 100 the path runs from 0.5 to 99.5 and the line
        // covers 0 to 100.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }

private:
    // Starts from the label's effective style each time, not from the font set earlier, so a new
    // theme's font comes through and the letter spacing is applied to it afresh.
    void restyleLabel() {
        QFont f = label_->effectiveStyle().font();
        f.setLetterSpacing(QFont::AbsoluteSpacing, 0.7);
        label_->setFont(f);
    }
    ui::Text* label_;
    ui::Text* value_;
};

}  // namespace

// A card that leads somewhere: icon, title over subtitle, chevron.
class LinkRow : public QWidget {
public:
    // Lays out the row inside an AppCard, which receives the tap handler; the row itself handles
    // no input. Texts are left empty until setTexts() is called, because they depend on the
    // language.
    LinkRow(const QString& icon, std::function<void()> onTap, QWidget* parent) : QWidget(parent) {
        auto* outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        auto* content = new QWidget;
        auto* row = new QHBoxLayout(content);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(16);
        row->addWidget(new ui::IconView(icon, 24, ui::ColorRole::secondary, content), 0, Qt::AlignVCenter);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        title_ = new ui::Text({}, ui::TextRole::titleMedium, content);
        title_->setWordWrap(true);
        subtitle_ = new ui::Text({}, ui::TextRole::bodySmall, content);
        subtitle_->setColorRole(ui::ColorRole::onSurfaceVariant);
        subtitle_->setWordWrap(true);
        texts->addWidget(title_);
        texts->addWidget(subtitle_);
        // The stretch gives the texts all spare width, which pushes the chevron to the right edge.
        row->addLayout(texts, 1);
        row->addWidget(new ui::IconView(u"chevron_right"_s, 24, ui::ColorRole::onSurfaceVariant, content), 0,
                       Qt::AlignVCenter);
        card_ = new AppCard({.child = content, .insets = {16, 16, 16, 16}, .onTap = std::move(onTap), .radius = 16},
                            this);
        outer->addWidget(card_);
    }
    void setTexts(const QString& title, const QString& subtitle) {
        title_->setText(title);
        subtitle_->setText(subtitle);
        // The card is what the user activates, so it carries the accessible name, not the title
        // label.
        card_->setAccessibleName(title);
    }
    AppCard* card() const { return card_; }

private:
    AppCard* card_;
    ui::Text* title_;
    ui::Text* subtitle_;
};

// The signed-in account: initial, name, e-mail, role, and the firm facts.
class AccountCard : public QWidget {
public:
    // Only arranges the widgets; whatever depends on the user, the company or the language is
    // filled in by render(), which can be called again and again on the same card.
    explicit AccountCard(QWidget* parent) : QWidget(parent) {
        auto* outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        auto* content = new QWidget;
        auto* col = new QVBoxLayout(content);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(12);
        outer->addWidget(new AppCard({.child = content, .insets = {16, 16, 16, 16}, .radius = 16}, this));

        // The layout is kept in a member because render() later swaps the pill inside it.
        auto* row = row_ = new QHBoxLayout;
        row->setSpacing(16);
        avatar_ = new Avatar({.size = 52,
                              .tone = {.fill = ui::ColorRole::secondaryContainer,
                                       .ink = ui::ColorRole::onSecondaryContainer,
                                       .fillFallback = ui::ColorRole::secondary},
                              .textRole = ui::TextRole::titleLarge},
                             content);
        row->addWidget(avatar_, 0, Qt::AlignVCenter);
        auto* names = new QVBoxLayout;
        names->setSpacing(2);
        name_ = new ui::Text({}, ui::TextRole::titleLarge, content);
        name_->setWordWrap(true);
        email_ = new ui::Text({}, ui::TextRole::bodySmall, content);
        email_->setColorRole(ui::ColorRole::onSurfaceVariant);
        email_->setElide(true);
        names->addWidget(name_);
        names->addWidget(email_);
        row->addLayout(names, 1);
        // A placeholder without label or icon; render() puts the pill of the user's role in its
        // place.
        pill_ = new AppPill({.tone = PillTone::accent}, content);
        row->addWidget(pill_, 0, Qt::AlignVCenter);
        col->addLayout(row);

        description_ = new ui::Text({}, ui::TextRole::bodySmall, content);
        description_->setColorRole(ui::ColorRole::onSurfaceVariant);
        description_->setWordWrap(true);
        col->addWidget(description_);

        facts_ = new QWidget(content);
        auto* flow = new ui::FlowLayout(facts_, 8, 8);
        flow->setContentsMargins(0, 0, 0, 0);
        company_ = new Fact(facts_);
        foreman_ = new Fact(facts_);
        flow->addWidget(company_);
        flow->addWidget(foreman_);
        col->addWidget(facts_);
    }

    // Brings the whole card up to date from its arguments. It remembers nothing between calls
    // except the pill's icon name, so it suits a changed user, company or language alike. The
    // three role strings are gathered first and applied after the switch.
    void render(const AppUser& user, const std::optional<Company>& company, const AppL10n& l10n) {
        const QString initial = initialOf(user.fullName);
        avatar_->setLetter(initial);
        avatar_->setAccessibleName(initial);
        name_->setText(user.fullName);
        email_->setText(user.email);
        QString role, icon, description;
        switch (user.role) {
        case UserRole::worker:
            role = l10n.pick(u"Mitarbeiter"_s, u"Worker"_s, u"Punëtor"_s);
            icon = u"person"_s;
            description = l10n.pick(u"Sie erfassen Ihre eigenen Stunden auf den Baustellen Ihres Vorarbeiters."_s,
                                    u"You record your own hours on your foreman's sites."_s,
                                    u"Ju regjistroni orët tuaja në punishtet e kryepunëtorit."_s);
            break;
        case UserRole::foreman:
            role = l10n.pick(u"Vorarbeiter"_s, u"Foreman"_s, u"Kryepunëtor"_s);
            icon = u"engineering"_s;
            description = l10n.pick(
                u"Sie führen ein Team: Baustellen anlegen, Mitarbeiter freigeben, alles Ihres Teams sehen."_s,
                u"You run a crew: open sites, approve workers, see everything your team records."_s,
                u"Ju drejtoni ekipin: hapni punishte, aprovoni punëtorë, shihni gjithçka të ekipit."_s);
            break;
        // An administrator gets no description, which hides that line further down.
        case UserRole::admin:
            role = l10n.pick(u"Administrator"_s, u"Admin"_s, u"Administrator"_s);
            icon = u"shield"_s;
            break;
        }
        // A pill keeps the icon it was made with: a new role gets a new pill.
        if (pillIcon_ != icon) {
            // The new pill gets the old one's parent, so it belongs to the same card content.
            auto* fresh = new AppPill({.label = role, .icon = icon, .tone = PillTone::accent}, pill_->parentWidget());
            row_->replaceWidget(pill_, fresh);
            delete pill_;
            pill_ = fresh;
            pillIcon_ = icon;
        }
        // Also needed when the pill was kept: the role is then the same, but the language may have
        // changed its label.
        pill_->setLabel(role);
        description_->setText(description);
        // A hidden widget takes no space in the layout, so a role without a description leaves no
        // empty line.
        description_->setVisible(!description.isEmpty());

        // A missing company sets an empty value and then hides the box, so no earlier firm's name
        // remains in it.
        company_->set(l10n.pick(u"Firma"_s, u"Company"_s, u"Firma"_s), company ? company->name : QString());
        company_->setVisible(company.has_value());
        const bool hasForeman = user.foremanDisplayName.has_value();
        foreman_->set(l10n.pick(u"Ihr Vorarbeiter"_s, u"Your foreman"_s, u"Kryepunëtori juaj"_s),
                      user.foremanDisplayName.value_or(QString()));
        foreman_->setVisible(hasForeman);
        // The container is hidden when both boxes are, otherwise the column would keep its spacing
        // for an empty strip.
        facts_->setVisible(company.has_value() || hasForeman);
    }

    QString initial() const { return avatar_->letter(); }
    AppPill* pill() const { return pill_; }
    ui::Text* description() const { return description_; }
    QWidget* companyFact() const { return company_; }
    QWidget* foremanFact() const { return foreman_; }

private:
    QHBoxLayout* row_;
    Avatar* avatar_;
    ui::Text* name_;
    ui::Text* email_;
    AppPill* pill_;
    QString pillIcon_;
    ui::Text* description_;
    QWidget* facts_;
    Fact* company_;
    Fact* foreman_;
};

// Language and appearance.
class PreferencesSection : public QWidget {
public:
    // Builds the two choice rows, then subscribes to their controllers. A tap only asks the
    // controller to store the new value; the watches below move the selection when the
    // controller's value changes, so a change made elsewhere shows here as well.
    PreferencesSection(state::ProviderContainer& container, QWidget* parent) : QWidget(parent), watcher_(container) {
        auto* outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        auto* content = new QWidget;
        auto* col = new QVBoxLayout(content);
        col->setContentsMargins(0, 16, 0, 0);
        col->setSpacing(0);
        // The options are language codes, not locales, so the current locale is reduced to its
        // code before it is compared with them. The codes are shown in capitals: "de" as "DE".
        language_ = new ChoiceRow<QString>(
            {.options = {u"de"_s, u"sq"_s, u"en"_s},
             .selected = languageCode(watcher_.read(localeControllerProvider)),
             .labelOf = [](const QString& code) { return code.toUpper(); },
             .onSelected =
                 [this](const QString& code) {
                     async::spawn(watcher_.container().read(localeControllerProvider.notifier()).set(QLocale(code)),
                                  u"saving the language failed"_s, u"settings"_s);
                 }},
            content);
        col->addWidget(language_);
        col->addSpacing(16);
        heading_ = new ui::Text({}, ui::TextRole::titleMedium, content);
        col->addWidget(heading_);
        line_ = new ui::Text({}, ui::TextRole::bodySmall, content);
        line_->setColorRole(ui::ColorRole::onSurfaceVariant);
        line_->setWordWrap(true);
        col->addWidget(line_);
        col->addSpacing(8);
        // The label function goes through themeLabel(), which reads l10n_; the labels therefore
        // depend on a member that changes with the language.
        theme_ = new ChoiceRow<ThemeMode>(
            {.options = {ThemeMode::system, ThemeMode::light, ThemeMode::dark},
             .selected = watcher_.read(themeModeControllerProvider),
             .labelOf = [this](const ThemeMode& mode) { return themeLabel(mode); },
             .onSelected =
                 [this](const ThemeMode& mode) {
                     async::spawn(watcher_.container().read(themeModeControllerProvider.notifier()).set(mode),
                                  u"saving the theme failed"_s, u"settings"_s);
                 }},
            content);
        col->addWidget(theme_);
        section_ = new SettingsSection({.icon = u"translate"_s, .child = content}, this);
        outer->addWidget(section_);

        // Set up after both rows exist, since the callbacks write to them.
        watcher_.watch(localeControllerProvider, [this](const QLocale& l) { language_->setSelected(languageCode(l)); });
        watcher_.watch(themeModeControllerProvider, [this](const ThemeMode& m) { theme_->setSelected(m); });
        watcher_.watch(appL10nProvider, [this](const AppL10n& l10n) {
            // Stored before relabel() below, because the theme labels are looked up in this copy;
            // the other way round they would show the previous language.
            l10n_ = l10n;
            section_->setTitle(l10n.pick(u"Sprache"_s, u"Language"_s, u"Gjuha"_s));
            heading_->setText(l10n.pick(u"Darstellung"_s, u"Appearance"_s, u"Pamja"_s));
            line_->setText(l10n.pick(u"Hell ist Standard. Dunkel nur, wenn Sie es möchten."_s,
                                     u"Light is the default. Dark only if you want it."_s,
                                     u"E çelët është standard. E errët vetëm nëse e doni."_s));
            theme_->relabel();
        });
    }

    ChoiceRow<QString>* language() const { return language_; }
    ChoiceRow<ThemeMode>* theme() const { return theme_; }

private:
    // Names a theme mode in the language held in l10n_. Dark leaves the switch and is answered by
    // the last line, so the function returns a text on every path.
    QString themeLabel(ThemeMode mode) const {
        switch (mode) {
        case ThemeMode::system: return l10n_.pick(u"System"_s, u"System"_s, u"Sistemi"_s);
        case ThemeMode::light: return l10n_.pick(u"Hell"_s, u"Light"_s, u"E çelët"_s);
        case ThemeMode::dark: break;
        }
        return l10n_.pick(u"Dunkel"_s, u"Dark"_s, u"E errët"_s);
    }

    state::Watcher watcher_;
    // Begins with the German texts so that themeLabel() can answer while the rows are being built,
    // before the language watch has stored anything.
    AppL10n l10n_ = AppL10nDe();
    SettingsSection* section_;
    ChoiceRow<QString>* language_;
    ui::Text* heading_;
    ui::Text* line_;
    ChoiceRow<ThemeMode>* theme_;
};

}  // namespace settings_detail

using namespace settings_detail;

// Creates the rows in their order on the page, then the watches. The order matters: a watch
// callback runs render() or retext(), and these touch every row without checking for null. The
// report schedule is the exception: it is made later, and render() does check for it.
SettingsScreen::SettingsScreen(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), watcher_(container) {
    setObjectName(u"settingsScreen"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = makeVerticalScroll(this);
    outer->addWidget(scroll);

    auto* column = new QWidget;
    list_ = new QVBoxLayout(column);
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(16);

    auto* title = new ui::Text({}, ui::TextRole::headlineSmall);
    header_ = new PageHeader({.title = title, .onBack = [this] { go(u"home"_s); }}, column);
    list_->addWidget(header_);
    account_ = new AccountCard(column);
    list_->addWidget(account_);
    setup_ = new LinkRow(u"auto_awesome"_s, [this] { go(u"companySetup"_s); }, column);
    list_->addWidget(setup_);
    companyProfile_ = new LinkRow(u"storefront"_s, [this] { go(u"companyProfile"_s); }, column);
    list_->addWidget(companyProfile_);
    // Remembers the place between the company profile and the administration row. Four widgets
    // precede it, so the index is 4. It stays right only as long as nothing is later inserted or
    // removed above it.
    reportScheduleIndex_ = list_->count();
    admin_ = new LinkRow(u"tune"_s, [this] { go(u"admin"_s); }, column);
    list_->addWidget(admin_);
    // This row opens no page. It sets the dismissed flag back to false; once the watch delivers
    // that, render() hides the row again.
    guide_ = new LinkRow(
        u"checklist"_s,
        [this] {
            async::spawn(watcher_.container().read(guideDismissedProvider.notifier()).set(false), u"saving the guide flag failed"_s,
                         u"settings"_s);
        },
        column);
    list_->addWidget(guide_);
    employees_ = new LinkRow(u"group"_s, [this] { go(u"employees"_s); }, column);
    list_->addWidget(employees_);
    preferences_ = new PreferencesSection(container, column);
    list_->addWidget(preferences_);

    // Made without text or icon: retext() supplies the words, and paintInError() the icon and the
    // warning colour.
    signOut_ = ui::makeButton(ui::ButtonVariant::outlined, {}, {}, 18, column);
    paintInError(signOut_, u"logout"_s);
    list_->addWidget(signOut_, 0, Qt::AlignLeft);
    connect(signOut_, &QPushButton::clicked, this, [this] { async::spawn(signOut(), u"sign-out failed"_s, u"settings"_s); });
    deleteAccount_ = ui::makeButton(ui::ButtonVariant::text, {}, {}, 18, column);
    paintInError(deleteAccount_, u"delete_forever"_s);
    list_->addWidget(deleteAccount_, 0, Qt::AlignLeft);
    connect(deleteAccount_, &QPushButton::clicked, this,
            [this] { async::spawn(deleteAccount(), u"account deletion failed"_s, u"settings"_s); });
    list_->addSpacing(24);
    // Takes up the spare height, so the rows stay together at the top on a tall window.
    list_->addStretch(1);

    auto* body = new PageBody(column);
    body->setAttribute(Qt::WA_TranslucentBackground);
    scroll->setWidget(body);
    ui::markSurface(this);
    setAutoFillBackground(true);

    // Keeps the account controller in use, so that the outcome of a sign-out
    // or deletion started here is kept in its state.
    watcher_.watch(authControllerProvider, [](const auto&) {});
    watcher_.watch(currentUserProvider, [this](const std::optional<AppUser>& user) {
        user_ = user;
        render();
    });
    // Kept apart from user_, since it comes from a provider of its own and may change at another
    // moment.
    watcher_.watch(isAdminProvider, [this](bool admin) {
        isAdmin_ = admin;
        render();
    });
    watcher_.watch(guideDismissedProvider, [this](bool dismissed) {
        guideDismissed_ = dismissed;
        render();
    });
    watcher_.watch(companyStreamProvider, [this](const state::AsyncValue<Company>& value) {
        // A company that is loading or failed counts as absent.
        company_ = value.isLoading() || value.hasError() ? std::nullopt : value.valueOrNull();
        render();
    });
    // The title widget is a local of this constructor, so the callback captures the pointer; the
    // other texts are reached through members in retext().
    watcher_.watch(appL10nProvider, [this, title](const AppL10n& l10n) {
        title->setText(l10n.pick(u"Einstellungen"_s, u"Settings"_s, u"Cilësimet"_s));
        retext(l10n);
    });
    // Settles the visibility of the rows from whatever the members hold at this point, so that no
    // row shows merely because it was created.
    render();
}

// These accessors hand out the rows as plain widgets. They are defined down here because the
// conversion to QWidget needs the complete row classes, which this file defines above.
QWidget* SettingsScreen::accountCard() const { return account_; }
QWidget* SettingsScreen::setupRow() const { return setup_; }
QWidget* SettingsScreen::companyProfileRow() const { return companyProfile_; }
QWidget* SettingsScreen::adminRow() const { return admin_; }
QWidget* SettingsScreen::guideRow() const { return guide_; }
QWidget* SettingsScreen::employeesRow() const { return employees_; }
QWidget* SettingsScreen::preferences() const { return preferences_; }
ChoiceRow<QString>* SettingsScreen::languageChoice() const { return preferences_->language(); }
ChoiceRow<ThemeMode>* SettingsScreen::themeChoice() const { return preferences_->theme(); }

// Decides from the members which rows show. It can run at any time and any number of times:
// without a user it hides the account card and every row that depends on the user's role, while
// the employees row, the preferences and the sign-out button are left alone.
void SettingsScreen::render() {
    const AppL10n l10n = watcher_.read(appL10nProvider);
    const bool owner = user_ && user_->isCompanyOwner;
    account_->setVisible(user_.has_value());
    if (user_) account_->render(*user_, company_, l10n);
    // Needs a loaded company whose setup is not finished. While the company is loading or has
    // failed, company_ is empty and the row stays hidden, whereas an owner still sees the company
    // profile row.
    setup_->setVisible(owner && company_ && !company_->setupDone);
    companyProfile_->setVisible(owner);

    const bool schedule = user_ && (user_->isAdmin() || user_->isCompanyOwner);
    // Made only when first needed, because the section starts loading as soon as it exists; a user
    // who may not edit the schedule causes no such request.
    if (schedule && !reportSchedule_) {
        reportSchedule_ = new ReportScheduleSection(watcher_.container(), list_->parentWidget());
        // Goes in at the remembered index and moves the administration row and everything after it
        // down by one.
        list_->insertWidget(reportScheduleIndex_, reportSchedule_);
    }
    // Once made, the section is only hidden, not deleted. If the user gains the right again, the
    // same section reappears with its state.
    if (reportSchedule_) reportSchedule_->setVisible(schedule);

    admin_->setVisible(isAdmin_);
    // Offered only to someone who can manage a team and has dismissed the guide; before that there
    // is nothing to bring back.
    guide_->setVisible(user_ && user_->canManageTeam() && guideDismissed_);
    // Administrators are not offered the deletion of their own account here.
    deleteAccount_->setVisible(user_ && !user_->isAdmin());
}

// Sets the texts that depend on the language alone. Texts that also depend on the user, such as
// the role and its description, belong to render().
void SettingsScreen::retext(const AppL10n& l10n) {
    header_->setBackTooltip(l10n.pick(u"Zurück"_s, u"Back"_s, u"Prapa"_s));
    setup_->setTexts(l10n.pick(u"Ihre Firma einrichten"_s, u"Set up your company"_s, u"Konfiguroni firmën tuaj"_s),
                     l10n.pick(u"Drei kurze Schritte — danach stehen Ihr Name und Ihr Logo auf jeder Rechnung."_s,
                               u"Three short steps — then your name and logo are on every invoice."_s,
                               u"Tre hapa të shkurtër — pastaj emri dhe logoja juaj dalin në çdo faturë."_s));
    companyProfile_->setTexts(
        l10n.pick(u"Firmenprofil"_s, u"Company profile"_s, u"Profili i firmës"_s),
        l10n.pick(u"Name, Logo, Anschrift, UID und Bankverbindung — alles, was auf der Rechnung steht."_s,
                  u"Name, logo, address, VAT ID and bank details — everything that appears on an invoice."_s,
                  u"Emri, logoja, adresa, numri i TVSH-së dhe banka — gjithçka që del në faturë."_s));
    admin_->setTexts(l10n.pick(u"Verwaltung"_s, u"Administration"_s, u"Administrimi"_s),
                     l10n.pick(u"Firma, Spalten und Konten verwalten."_s,
                               u"Manage the company, the columns and the accounts."_s,
                               u"Menaxhoni kompaninë, kolonat dhe llogaritë."_s));
    guide_->setTexts(l10n.pick(u"Erste Schritte wieder anzeigen"_s, u"Show getting started again"_s,
                               u"Shfaq përsëri hapat e parë"_s),
                     l10n.pick(u"In wenigen Minuten ist Ihr Betrieb eingerichtet."_s,
                               u"A few minutes and your business is set up."_s,
                               u"Për pak minuta biznesi juaj është gati."_s));
    employees_->setTexts(
        l10n.pick(u"Mitarbeiter"_s, u"Employees"_s, u"Punonjësit"_s),
        l10n.pick(u"Namen werden beim Ausfüllen vorgeschlagen. Neue Namen werden automatisch übernommen."_s,
                  u"Names are suggested while filling rows. New names are added automatically."_s,
                  u"Emrat sugjerohen gjatë plotësimit. Emrat e rinj shtohen automatikisht."_s));
    signOut_->setText(l10n.pick(u"Abmelden"_s, u"Sign out"_s, u"Dil"_s));
    deleteAccount_->setText(l10n.pick(u"Konto löschen"_s, u"Delete my account"_s, u"Fshi llogarinë time"_s));
    // Copies the visible texts, so it has to follow the two setText() calls above.
    for (QPushButton* b : {signOut_, deleteAccount_}) b->setAccessibleName(b->text());
    // Passes the new language on to the account card, whose texts are made only in render().
    render();
}

// The router is looked up on each tap and not kept in a member. The names passed in must be those
// of registered routes.
void SettingsScreen::go(const QString& routeName) { watcher_.read(goRouterProvider)->goNamed(routeName); }

QCoro::Task<void> SettingsScreen::signOut() {
    // The page goes away when the sign-out succeeds; a failure is told in
    // the window that showed it.
    // Nothing of this page is read after the wait: it may be gone by then.
    QPointer<QWidget> host = window();
    // Taken from the watcher before the wait: the watcher is a member and goes away with the page,
    // while the container is held by reference from outside and is still needed for the message.
    state::ProviderContainer& container = watcher_.container();
    auto& controller = container.read(authControllerProvider.notifier());
    bool ok = false;
    try {
        auto signingOut = controller.signOut();
        ok = co_await std::move(signingOut);
    } catch (...) {
        // An exception counts the same as a refused sign-out, so the user gets one message for
        // both.
        ok = false;
    }
    // The window can close during the wait too, hence the check. The text is read only now, in the
    // language in use at this moment.
    if (!ok && host) ui::showSnackBar(host, container.read(appL10nProvider).somethingWentWrong());
}

// Asks for confirmation, then deletes the account. There are two waits with different needs: after
// the dialog the page must still exist for the deletion to go ahead, while after the deletion only
// the window matters, because that is where a failure is shown.
QCoro::Task<void> SettingsScreen::deleteAccount() {
    QPointer<QWidget> host = window();
    QPointer<SettingsScreen> self = this;
    auto& container = watcher_.container();
    const AppL10n l10n = container.read(appL10nProvider);
    // Decided before the dialog opens, as the warning differs: an owner's deletion takes the whole
    // business and the employees' logins along, any other user loses only the login.
    const bool owner = user_ && user_->isCompanyOwner;
    const bool yes = co_await ui::confirm(
        this,
        {.title = l10n.pick(u"Konto endgültig löschen?"_s, u"Delete your account for good?"_s,
                            u"Ta fshini llogarinë përgjithmonë?"_s),
         .message =
             owner ? l10n.pick(u"Ihr Betrieb wird mit gelöscht: alle Baustellen, Einträge, Fotos, Angebote, Rechnungen "
                               u"und Belege, sowie die Zugänge Ihrer Mitarbeiter. Das lässt sich nicht rückgängig "
                               u"machen."_s,
                               u"Your business goes with it: every site, entry, photo, quote, invoice and receipt, and "
                               u"your employees' logins too. This cannot be undone."_s,
                               u"Bashkë me të fshihet edhe firma juaj: çdo kantier, regjistrim, foto, ofertë, faturë e "
                               u"faturim, si dhe qasjet e punëtorëve tuaj. Kjo nuk mund të kthehet."_s)
                   : l10n.pick(u"Ihr Zugang wird gelöscht und Sie werden abgemeldet. Die Stunden, die Sie erfasst "
                               u"haben, bleiben beim Betrieb — sie gehören zum Bautagebuch."_s,
                               u"Your login is deleted and you are signed out. The hours you logged stay with the "
                               u"business — they are part of its site record."_s,
                               u"Qasja juaj fshihet dhe ju dilni nga llogaria. Orët që keni regjistruar mbeten te "
                               u"firma — janë pjesë e ditarit të punës."_s),
         .cancelLabel = l10n.pick(u"Abbrechen"_s, u"Cancel"_s, u"Anulo"_s),
         .confirmLabel = l10n.pick(u"Endgültig löschen"_s, u"Delete for good"_s, u"Fshi përgjithmonë"_s),
         .danger = true});
    // Stops when the user cancels or when the page has gone while the dialog was open; in both
    // cases nothing has been deleted. From here on no member is read, only the locals taken above.
    if (!yes || !self) co_return;
    bool ok = false;
    try {
        ok = co_await container.read(authControllerProvider.notifier()).deleteOwnAccount();
    } catch (...) {
        // Handled like a result of false, so a thrown error also ends in the message below.
        ok = false;
    }
    // Only a failure gets a message, and only if the window is still there; success passes without
    // one.
    if (!ok && host)
        ui::showSnackBar(host, container.read(appL10nProvider)
                                   .pick(u"Das Konto konnte nicht gelöscht werden."_s,
                                         u"The account could not be deleted."_s, u"Llogaria nuk mund të fshihej."_s));
}
