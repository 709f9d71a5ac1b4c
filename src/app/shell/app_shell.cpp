/*
 * Draws the navigation around the current page: a side rail in the wide layout, a bottom bar with
 * a More sheet in the narrow one, a top bar, and a band while another firm is viewed. `AppShell`
 * holds the state. A change of a watched provider, of the location or of the layout ends in
 * `rebuild`, which computes the sections once and hands them to the `present` methods of the
 * parts. A click on an entry calls back into `AppShell::go`, and the selection follows when
 * `setMatch` delivers the new path.
 */
#include "app/shell/app_shell.h"

#include "async/task.h"
#include "core/l10n/providers.h"
#include "core/theme/responsive.h"
#include "core/widgets/page_frame.h"
#include "features/auth/data/providers.h"
#include "features/company/data/providers.h"
#include "features/company/presentation/company_logo.h"
#include "features/platform/data/providers.h"
#include "features/platform/presentation/reload_company_scoped_data.h"
#include "log/developer_log.h"
#include "routing/app_router.h"
#include "ui/buttons.h"
#include "ui/icons.h"
#include "ui/sheet.h"
#include "ui/text.h"
#include "ui/theme.h"

#include <QAbstractButton>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <QCoro/QCoroSignal>

using namespace Qt::StringLiterals;

namespace shell_parts {

namespace {

const ui::ColorScheme& scheme() { return ui::Theme::of().colorScheme; }

// A box filled with a colour role, with 1-pixel borders on some sides.
class Panel : public QWidget {
public:
    Panel(ui::ColorRole fill, Qt::Edges borders, QWidget* parent = nullptr)
        : QWidget(parent), fill_(fill), borders_(borders) {
        // Colours are looked up while painting and not stored, so a repaint is enough to follow a
        // theme change.
        ui::onThemeChanged(this, [this] { update(); });
    }
    // Takes a function instead of a colour so that the value is worked out at each paint and
    // follows the theme. When none is set, the border uses the scheme's outline colour.
    void setBorderColor(std::function<QColor()> color) { borderColor_ = std::move(color); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), ui::roleColor(scheme(), fill_));
        const QColor border = borderColor_ ? borderColor_() : scheme().outline;
        // The borders lie inside the widget's own rectangle, where a child would cover them.
        // Layouts on a panel therefore leave that pixel free: the rail has a right margin of 1,
        // the bottom bar a top margin of 1, and the top bar 9 below against 8 above.
        if (borders_ & Qt::RightEdge) p.fillRect(QRect(width() - 1, 0, 1, height()), border);
        if (borders_ & Qt::BottomEdge) p.fillRect(QRect(0, height() - 1, width(), 1), border);
        if (borders_ & Qt::TopEdge) p.fillRect(QRect(0, 0, width(), 1), border);
    }

private:
    ui::ColorRole fill_;
    Qt::Edges borders_;
    std::function<QColor()> borderColor_;
};

}  // namespace

// One entry of the rail and of the More sheet.
class RailTile : public QAbstractButton {
public:
    RailTile(const NavItem& item, bool selected, QWidget* parent = nullptr)
        : QAbstractButton(parent), item_(item), selected_(selected) {
        setText(item.label);
        setAccessibleName(item.label);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setCheckable(false);
        ui::onThemeChanged(this, [this] { update(); });
    }
    bool isSelected() const { return selected_; }
    const NavItem& item() const { return item_; }
    QSize sizeHint() const override {
        const auto style = ui::roleStyle(ui::Theme::of().textTheme, ui::TextRole::bodyMedium);
        // The height is the larger of the 19-pixel icon and the text line, plus the padding of 11
        // above and below and the 1-pixel inset of the box at top and bottom. A line height of 18
        // gives 19 + 22 + 2 = 43. These numbers have to match the insets in `paintEvent`.
        return {200, int(std::ceil(std::max<qreal>(19, style.lineHeight()))) + 22 + 2};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The painted box is smaller than the tile: with a layout spacing of 0, the inset of 1 at
        // top and bottom leaves 2 pixels between the boxes of neighbouring tiles.
        const QRectF box = QRectF(rect()).adjusted(8, 1, -8, -1);
        if (selected_) {
            QPainterPath path;
            path.addRoundedRect(box, 12, 12);
            p.fillPath(path, ui::withOpacity(scheme().secondary, 0.14));
        } else if (underMouse() || ui::hasKeyboardFocus(this)) {
            QPainterPath path;
            path.addRoundedRect(box, 12, 12);
            p.fillPath(path, ui::withOpacity(scheme().onSurface, 0.06));
        }
        const QRectF inner = box.adjusted(12, 11, -12, -11);
        const QColor iconColor = selected_ ? scheme().secondary : scheme().onSurfaceVariant;
        // 9.5 is half the icon's 19 pixels, which centres it on the row.
        ui::paintSymbol(p, QRectF(inner.left(), inner.center().y() - 9.5, 19, 19), item_.icon, iconColor, 19);
        auto style = ui::roleStyle(ui::Theme::of().textTheme, ui::TextRole::bodyMedium);
        style = style.withWeight(selected_ ? 600 : 500);
        p.setFont(style.font());
        p.setPen(selected_ ? scheme().onSurface : (style.color.isValid() ? style.color : scheme().onSurface));
        // The label starts after the icon (19) and a gap of 12; text that doesn't fit the
        // remaining width ends in an ellipsis.
        const QRectF label = inner.adjusted(19 + 12, 0, 0, 0);
        p.drawText(label, Qt::AlignVCenter | Qt::AlignLeft,
                   p.fontMetrics().elidedText(item_.label, Qt::ElideRight, int(label.width())));
    }
    // The highlight depends on `underMouse()` at paint time, so the pointer entering or leaving
    // has to ask for a repaint.
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

private:
    NavItem item_;
    // Set once in the constructor. A new location is shown by making new tiles, not by changing
    // this.
    bool selected_;
};

// Makes the caption without a parent; the layout it is added to gives it one. The rail and the
// More sheet share it and differ in the side insets, 16 against 12.
QWidget* sectionCaption(const QString& title, QMargins insets) {
    auto* caption = new ui::Text(title, ui::TextRole::labelSmall);
    caption->setUpperCase(true);
    caption->setColorRole(ui::ColorRole::onSurfaceVariant);
    caption->setContentsMargins(insets);
    return caption;
}

// The platform check comes before the role, so a platform user is labelled as such whatever role
// is stored. Roles other than admin and foreman get the worker label. Without a user the result is
// empty, and the rail hides the line.
QString roleLabel(const AppL10n& l10n, const std::optional<AppUser>& user) {
    if (!user) return {};
    if (user->isPlatform) return l10n.pick(u"Plattform"_s, u"Platform"_s, u"Platforma"_s);
    switch (user->role) {
    case UserRole::admin: return u"Administrator"_s;
    case UserRole::foreman: return l10n.pick(u"Vorarbeiter"_s, u"Foreman"_s, u"Kryepunëtor"_s);
    default: return l10n.pick(u"Mitarbeiter"_s, u"Worker"_s, u"Punëtor"_s);
    }
}

// A missing company and one with an empty name both fall back to the app's name, so the rail and
// the top bar have a title before the company has loaded.
QString firmName(const std::optional<Company>& company) {
    return company && !company->name.isEmpty() ? company->name : u"Veltrano"_s;
}

// The side rail of the wide layout.
class Rail : public Panel {
public:
    // Builds the fixed parts once with empty texts; `present` fills them in and makes just the
    // entry list anew. `go` is kept for the click handlers, so whatever it captures has to live as
    // long as the rail.
    explicit Rail(std::function<void(AppRoute)> go, QWidget* parent = nullptr)
        : Panel(ui::ColorRole::surfaceContainerLowest, Qt::RightEdge, parent), go_(std::move(go)) {
        setFixedWidth(252);
        setObjectName(u"rail"_s);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 1, 0);
        layout->setSpacing(0);

        auto* header = new QWidget;
        auto* headerRow = new QHBoxLayout(header);
        headerRow->setContentsMargins(16, 24, 16, 16);
        headerRow->setSpacing(12);
        logo_ = new CompanyLogo(std::nullopt, QString(), 48);
        headerRow->addWidget(logo_, 0, Qt::AlignVCenter);
        auto* names = new QVBoxLayout;
        names->setSpacing(2);
        name_ = new ui::Text(QString(), ui::TextRole::titleMedium);
        name_->setWeightOverride(700);
        name_->setWordWrap(true);
        // Leaves room for two lines at 1.15 times the font size, rounded up, plus 2 pixels: a size
        // of 16 gives 37 + 2 = 39. A longer firm name wraps but can't push the list further down.
        name_->setMaximumHeight(int(std::ceil(name_->effectiveStyle().size * 1.15 * 2)) + 2);
        role_ = new ui::Text(QString(), ui::TextRole::bodySmall);
        role_->setColorRole(ui::ColorRole::onSurfaceVariant);
        role_->setElide(true);
        names->addWidget(name_);
        names->addWidget(role_);
        headerRow->addLayout(names, 1);
        layout->addWidget(header);

        auto* scroll = makeVerticalScroll();
        // Neither the viewport nor the list fills its background, so the panel's colour shows
        // through.
        scroll->viewport()->setAutoFillBackground(false);
        list_ = new QWidget;
        list_->setAutoFillBackground(false);
        listLayout_ = new QVBoxLayout(list_);
        listLayout_->setContentsMargins(0, 0, 0, 16);
        listLayout_->setSpacing(0);
        scroll->setWidget(list_);
        layout->addWidget(scroll, 1);

        footer_ = new QWidget;
        auto* footerColumn = new QVBoxLayout(footer_);
        footerColumn->setContentsMargins(0, 0, 0, 0);
        footerColumn->setSpacing(0);
        auto* divider = new Panel(ui::ColorRole::outlineVariant, {});
        divider->setFixedHeight(1);
        footerColumn->addWidget(divider);
        footerButton_ = new QPushButton;
        footerButton_->setFlat(true);
        footerButton_->setCursor(Qt::PointingHandCursor);
        footerButton_->setStyleSheet(u"QPushButton { border: none; background: transparent; text-align: left; }"_s);
        auto* row = new QHBoxLayout(footerButton_);
        row->setContentsMargins(16, 12, 12, 12);
        row->setSpacing(12);
        initial_ = new ui::Text(QString(), ui::TextRole::titleSmall);
        initial_->setWeightOverride(700);
        initial_->setColorRole(ui::ColorRole::onSecondaryContainer);
        initial_->setAlignment(Qt::AlignCenter);
        initial_->setFixedSize(40, 40);
        initial_->setObjectName(u"railAvatar"_s);
        // Lets a style sheet paint the background of a custom widget. The object name set above
        // has to stay the same as the selector in `styleAvatar`.
        initial_->setAttribute(Qt::WA_StyledBackground, true);
        // The style sheet contains the colour as fixed text, so it has to be written again when
        // the theme changes; the direct call below sets the first one.
        ui::onThemeChanged(initial_, [this] { styleAvatar(); });
        styleAvatar();
        person_ = new ui::Text(QString(), ui::TextRole::titleSmall);
        person_->setWeightOverride(600);
        person_->setElide(true);
        auto* chevron = new ui::IconView(u"chevron_right"_s, 20, ui::ColorRole::onSurfaceVariant);
        row->addWidget(initial_);
        row->addWidget(person_, 1);
        row->addWidget(chevron);
        // 64 is the 40-pixel avatar plus margins of 12 above and below. It is set by hand because
        // QPushButton computes its size hint from its own text and icon, not from a layout placed
        // inside it.
        footerButton_->setMinimumHeight(64);
        footerColumn->addWidget(footerButton_);
        QObject::connect(footerButton_, &QPushButton::clicked, this, [this] { go_(AppRoute::settings); });
        layout->addWidget(footer_);
    }

    void present(const AppL10n& l10n, const QList<NavSection>& sections, const QString& location,
              const std::optional<Company>& company, const std::optional<AppUser>& user) {
        logo_->setLogo(company ? company->logo : std::nullopt);
        logo_->setName(firmName(company));
        name_->setText(firmName(company));
        const QString role = roleLabel(l10n, user);
        role_->setText(role);
        role_->setVisible(!role.isEmpty());

        // `takeAt` removes the layout item but leaves its widget alive, so the two are disposed of
        // separately. `deleteLater` keeps a tile alive until control is back in the event loop,
        // which matters when the tile's own click leads here through `go_`.
        while (auto* item = listLayout_->takeAt(0)) {
            if (auto* w = item->widget()) w->deleteLater();
            delete item;
        }
        for (const auto& section : sections) {
            if (!section.title.isEmpty()) listLayout_->addWidget(sectionCaption(section.title, {16, 12, 16, 6}));
            for (const auto& item : section.items) {
                auto* tile = new RailTile(item, AppShell::isCurrent(item, location));
                // The route is copied into the handler because `item` refers into the caller's
                // list, which may be gone by the time of the click.
                QObject::connect(tile, &QAbstractButton::clicked, this, [this, route = item.route] { go_(route); });
                listLayout_->addWidget(tile);
            }
        }
        // Takes up the spare height so that the tiles stay at the top. This item has no widget,
        // which is why the clearing loop above tests for one.
        listLayout_->addStretch(1);

        footer_->setVisible(user.has_value());
        if (user) {
            // The initial comes from the trimmed name: " anna" gives "A". A name of nothing but
            // spaces gives "?" and the settings label in place of the name.
            const QString trimmed = user->fullName.trimmed();
            initial_->setText(trimmed.isEmpty() ? u"?"_s : trimmed.left(1).toUpper());
            person_->setText(trimmed.isEmpty() ? l10n.pick(u"Einstellungen"_s, u"Settings"_s, u"Cilësimet"_s)
                                               : user->fullName);
            // The button has no text of its own, as its content is made of child widgets, so
            // assistive tools need the name from here.
            footerButton_->setAccessibleName(person_->sourceText());
        }
    }

private:
    void styleAvatar() {
        // A scheme may leave `secondaryContainer` unset, which shows as an invalid colour; the
        // fill then comes from `secondary`.
        const QColor fill = scheme().secondaryContainer.isValid() ? scheme().secondaryContainer : scheme().secondary;
        // A radius of 20 is half the avatar's fixed size of 40, which turns the square into a
        // circle.
        initial_->setStyleSheet(u"#railAvatar { background: %1; border-radius: 20px; }"_s.arg(ui::cssColor(fill)));
    }

    std::function<void(AppRoute)> go_;
    CompanyLogo* logo_;
    ui::Text* name_;
    ui::Text* role_;
    QWidget* list_;
    QVBoxLayout* listLayout_;
    QWidget* footer_;
    QPushButton* footerButton_;
    ui::Text* initial_;
    ui::Text* person_;
};

// The bar above the page: the firm name in the narrow layout, and the logo
// button that leads to the settings.
class TopBar : public Panel {
public:
    explicit TopBar(std::function<void()> openSettings, QWidget* parent = nullptr)
        : Panel(ui::ColorRole::surfaceContainerLowest, Qt::BottomEdge, parent) {
        setObjectName(u"topBar"_s);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 8, 16, 9);
        row->setSpacing(8);
        title_ = new ui::Text(QString(), ui::TextRole::titleMedium);
        title_->setWeightOverride(700);
        title_->setElide(true);
        row->addWidget(title_, 1);
        // The title and this spacer have the same stretch, and `present` shows exactly one of
        // them. Without the spacer nothing would push the logo button to the right edge in the
        // wide layout, where the title is hidden.
        spacer_ = new QWidget;
        row->addWidget(spacer_, 1);
        logoButton_ = new QPushButton;
        logoButton_->setObjectName(u"logoButton"_s);
        logoButton_->setFlat(true);
        logoButton_->setCursor(Qt::PointingHandCursor);
        logoButton_->setFixedSize(48, 48);
        logoButton_->setStyleSheet(
            u"#logoButton { border: none; background: transparent; border-radius: 8px; padding: 0; }"_s);
        auto* inner = new QVBoxLayout(logoButton_);
        // A margin of 2 on each side and the 44-pixel logo fill the 48-pixel button.
        inner->setContentsMargins(2, 2, 2, 2);
        logo_ = new CompanyLogo(std::nullopt, QString(), 44);
        // The logo covers nearly the whole button; without this attribute it would be the target
        // of the mouse events instead of the button.
        logo_->setAttribute(Qt::WA_TransparentForMouseEvents);
        inner->addWidget(logo_);
        row->addWidget(logoButton_);
        QObject::connect(logoButton_, &QPushButton::clicked, this, std::move(openSettings));
    }

    void present(const AppL10n& l10n, bool showTitle, const std::optional<Company>& company) {
        // The rail already shows the firm name in the wide layout, so the title is for the narrow
        // one.
        title_->setVisible(showTitle);
        spacer_->setVisible(!showTitle);
        title_->setText(firmName(company));
        logo_->setLogo(company ? company->logo : std::nullopt);
        logo_->setName(firmName(company));
        const QString tip = l10n.pick(u"Einstellungen"_s, u"Settings"_s, u"Cilësimet"_s);
        // The button shows just a picture, so one text serves as both tooltip and accessible name.
        logoButton_->setToolTip(tip);
        logoButton_->setAccessibleName(tip);
    }

private:
    ui::Text* title_;
    QWidget* spacer_;
    QPushButton* logoButton_;
    CompanyLogo* logo_;
};

// One entry of the bottom navigation bar.
class BarEntry : public QAbstractButton {
public:
    // `filledWhenSelected` switches to the filled icon while the entry is selected.
    // `BottomBar::present` passes true for the More entry and false for the page entries.
    BarEntry(QString icon, QString label, bool selected, bool filledWhenSelected, QWidget* parent = nullptr)
        : QAbstractButton(parent), icon_(std::move(icon)), selected_(selected), filled_(filledWhenSelected) {
        setText(label);
        setAccessibleName(label);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(72);
        ui::onThemeChanged(this, [this] { update(); });
    }
    bool isSelected() const { return selected_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The pill is centred in the entry: at a width of 120 it runs from 28 to 92. The icon is
        // centred in the same rectangle whether or not the pill is painted, so it doesn't move on
        // selection.
        const QRectF pill(width() / 2.0 - 32, 12, 64, 32);
        if (selected_) {
            QPainterPath path;
            path.addRoundedRect(pill, 16, 16);
            p.fillPath(path, scheme().secondaryContainer);
        }
        const QColor iconColor = selected_ ? scheme().onSecondaryContainer : scheme().onSurfaceVariant;
        const auto style = (selected_ && filled_) ? ui::IconStyle::filled : ui::IconStyle::outlined;
        ui::paintSymbol(p, pill, icon_, iconColor, 24, style);
        auto text = ui::roleStyle(ui::Theme::of().textTheme, ui::TextRole::labelMedium);
        text = text.withWeight(selected_ ? 700 : 500);
        p.setFont(text.font());
        p.setPen(selected_ ? scheme().onSurface : scheme().onSurfaceVariant);
        // The label starts 4 pixels below the pill, which ends at 12 + 32 = 44, and ends at 66
        // within the fixed height of 72. A change to one of these numbers affects the others.
        const QRectF label(2, 48, width() - 4, 18);
        p.drawText(label, Qt::AlignCenter, p.fontMetrics().elidedText(this->text(), Qt::ElideRight, int(label.width())));
    }

private:
    QString icon_;
    bool selected_;
    bool filled_;
};

// The navigation of the narrow layout. It keeps the model and the location from the last
// `present`, because the More sheet is built later, at a click, and needs both.
class BottomBar : public Panel {
public:
    BottomBar(std::function<void(AppRoute)> go, QWidget* parent = nullptr)
        : Panel(ui::ColorRole::surface, Qt::TopEdge, parent), go_(std::move(go)) {
        setObjectName(u"bottomBar"_s);
        setBorderColor([] {
            return ui::Theme::of().brightness == ui::Brightness::light ? QColor(0xFFD0D7E2) : scheme().outline;
        });
        row_ = new QHBoxLayout(this);
        row_->setContentsMargins(0, 1, 0, 0);
        row_->setSpacing(0);
    }

    void present(const AppL10n& l10n, const QList<NavSection>& sections, const QString& location) {
        model_ = AppShell::bottomBarFor(sections, location);
        location_ = location;
        // Old entries are deleted from the event loop, not here, since the click of one of them
        // may be what led to this call.
        while (auto* item = row_->takeAt(0)) {
            if (auto* w = item->widget()) w->deleteLater();
            delete item;
        }
        for (int i = 0; i < model_.items.size(); ++i) {
            const auto& item = model_.items[i];
            auto* entry = new BarEntry(item.icon, item.label, model_.selected == i, false);
            QObject::connect(entry, &QAbstractButton::clicked, this, [this, route = item.route] { go_(route); });
            row_->addWidget(entry);
        }
        if (model_.hasMore) {
            // More has the index one past the page entries: with three of them, a `selected` of 3
            // highlights it. `bottomBarFor` returns that number when the current page is reached
            // through the sheet.
            auto* more = new BarEntry(u"grid_view"_s, l10n.pick(u"Mehr"_s, u"More"_s, u"Më shumë"_s),
                                      model_.selected == model_.items.size(), true);
            more->setObjectName(u"moreEntry"_s);
            QObject::connect(more, &QAbstractButton::clicked, this, [this] { showMore(); });
            row_->addWidget(more);
        }
    }

    // The sheet with the entries that are not in the bar.
    void showMore() {
        auto* sheet = new ui::ModalSheet(window(), true);
        sheet->setObjectName(u"moreSheet"_s);
        auto* list = sheet->contentLayout();
        list->setContentsMargins(8, 0, 8, 16);
        list->setSpacing(0);
        for (const auto& section : model_.more) {
            // The model keeps a section even when the bar has taken its whole content; skipping it
            // avoids a caption with nothing below.
            if (section.items.isEmpty()) continue;
            if (!section.title.isEmpty()) list->addWidget(sectionCaption(section.title, {12, 12, 12, 6}));
            for (const auto& item : section.items) {
                auto* tile = new RailTile(item, AppShell::isCurrent(item, location_));
                // The handler is tied to the bar and not to the sheet, so it holds the sheet
                // through a QPointer, which turns null if the sheet is deleted first. The route is
                // copied because `item` refers into `model_`, which a later `present` replaces.
                QPointer<ui::ModalSheet> guard = sheet;
                QObject::connect(tile, &QAbstractButton::clicked, this, [this, guard, route = item.route] {
                    // The sheet is closed before navigating, as `go_` can lead to a rebuild of the
                    // bar that opened it.
                    if (guard) guard->accept();
                    go_(route);
                });
                list->addWidget(tile);
            }
        }
        sheet->open();
    }

private:
    std::function<void(AppRoute)> go_;
    QHBoxLayout* row_;
    BottomBarModel model_;
    QString location_;
};

// The band under the top bar while an operator views another firm.
class ViewingFirmBar : public QWidget {
public:
    // The container is kept by reference and has to outlive the band.
    ViewingFirmBar(state::ProviderContainer& container, QWidget* parent = nullptr)
        : QWidget(parent), container_(container) {
        setObjectName(u"viewingFirmBar"_s);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 8, 16, 8);
        row->setSpacing(8);
        eye_ = new ui::IconView(u"visibility"_s, 17, ui::ColorRole::onSecondaryContainer);
        text_ = new ui::Text(QString(), ui::TextRole::labelLarge);
        text_->setColorRole(ui::ColorRole::onSecondaryContainer);
        text_->setElide(true);
        button_ = ui::makeButton(ui::ButtonVariant::text, QString(), u"logout"_s, 16);
        button_->setObjectName(u"leaveFirmButton"_s);
        row->addWidget(eye_);
        row->addWidget(text_, 1);
        row->addWidget(button_);
        ui::onThemeChanged(this, [this] { update(); });
        QObject::connect(button_, &QPushButton::clicked, this, [this] {
            async::spawn(leave(), u"leaving the viewed firm failed"_s, u"shell"_s);
        });
    }

    void present(const AppL10n& l10n, const QString& name) {
        // The name is filled in after the language is picked, so each translation can put `{name}`
        // where its grammar needs it: "Firm A" gives "You are looking at Firm A".
        text_->setText(AppL10n::fill(l10n.pick(u"Sie sehen gerade {name}"_s, u"You are looking at {name}"_s,
                                               u"Po shikoni {name}"_s),
                                     {{u"name", name}}));
        button_->setText(l10n.pick(u"Zurück zu meiner Firma"_s, u"Back to my company"_s, u"Kthehu te firma ime"_s));
        button_->setAccessibleName(button_->text());
    }
    QPushButton* button() const { return button_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QColor fill = scheme().secondaryContainer.isValid() ? scheme().secondaryContainer : scheme().secondary;
        p.fillRect(rect(), fill);
    }

private:
    // Closes the view of the other firm and reloads the firm's data. A
    // failure leaves the band as it is and the button enabled again.
    QCoro::Task<void> leave() {
        // The band may be destroyed while the coroutine waits. `self` then turns null, and the
        // local reference lets the rest reach the container without going through `this`. After
        // the `co_await`, members may be used only behind a check of `self`.
        QPointer<ViewingFirmBar> self = this;
        auto& container = container_;
        // Stays disabled until the end, so a second click can't start a second closing while the
        // first is running.
        button_->setEnabled(false);
        try {
            auto repo = container.read(platformRepositoryProvider);
            auto closing = repo->closeCompany();
            co_await std::move(closing);
            // Runs even if the band is gone by now, because the firm has been closed and the
            // loaded data belongs to the old view. A failed closing throws above and skips both
            // the reload and the navigation.
            reloadCompanyScopedData(container);
            if (self) container.read(goRouterProvider)->goNamed(u"admin"_s);
        } catch (...) {
            devlog::write(u"closing the viewed firm failed"_s, u"shell"_s, std::current_exception());
        }
        if (self) button_->setEnabled(true);
    }

    state::ProviderContainer& container_;
    ui::IconView* eye_;
    ui::Text* text_;
    QPushButton* button_;
};

}  // namespace shell_parts

using namespace shell_parts;

// Makes each part once; later changes show, hide or refill them. The layouts give the parts their
// parent, so the shell owns them and the callbacks capturing `this` don't outlive it through them.
AppShell::AppShell(state::ProviderContainer& container, QWidget* parent)
    : router::ShellFrame(parent), watcher_(container) {
    setObjectName(u"appShell"_s);
    auto go = [this](AppRoute route) { this->go(route); };
    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    rail_ = new Rail(go);
    root->addWidget(rail_);
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    topBar_ = new TopBar([this] { this->go(AppRoute::settings); });
    column->addWidget(topBar_);
    viewingBar_ = new ViewingFirmBar(container);
    column->addWidget(viewingBar_);
    auto* pageArea = new QWidget;
    pageArea->setObjectName(u"shellPage"_s);
    ui::markSurface(pageArea);
    pageHolder_ = new QVBoxLayout(pageArea);
    pageHolder_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(pageArea, 1);
    bottomBar_ = new BottomBar(go);
    column->addWidget(bottomBar_);
    root->addLayout(column, 1);

    // The handler ignores the value it is given, since `rebuild` reads all four providers again.
    // The watches come after the parts are made because a rebuild touches every one of them.
    auto refresh = [this](const auto&) { rebuild(); };
    watcher_.watch(appL10nProvider, refresh);
    watcher_.watch(currentUserProvider, refresh);
    watcher_.watch(companyStreamProvider, refresh);
    watcher_.watch(platformViewingCompanyProvider, refresh);
    updateLayout();
}

// Chooses the entries by user. A platform user who isn't viewing a firm gets two: the platform
// page and the settings. Everyone else, including nobody signed in, gets the firm's menu, in which
// the last section depends on the role. A platform user viewing a firm therefore sees that firm's
// menu according to their own role.
QList<NavSection> AppShell::sectionsFor(const AppL10n& l10n, const std::optional<AppUser>& user, bool viewingOtherFirm) {
    const QString settings = l10n.pick(u"Einstellungen"_s, u"Settings"_s, u"Cilësimet"_s);
    if (user && user->isPlatform && !viewingOtherFirm) {
        return {NavSection{{NavItem{u"apartment"_s, l10n.pick(u"Plattform"_s, u"Platform"_s, u"Platforma"_s),
                                    AppRoute::home, {}},
                            NavItem{u"settings"_s, settings, AppRoute::settings, {u"/settings"_s}}},
                           QString()}};
    }
    // Without a user both flags are false, which leaves the settings as the single entry of the
    // last section.
    const bool manages = user && (user->role == UserRole::admin || user->role == UserRole::foreman);
    const bool admin = user && user->role == UserRole::admin;
    // An empty title means that no caption is drawn. The entry has no prefixes because `isCurrent`
    // compares the home route exactly.
    NavSection dashboard{{NavItem{u"dashboard"_s, l10n.pick(u"Dashboard"_s, u"Dashboard"_s, u"Paneli"_s),
                                  AppRoute::home, {}}},
                         QString()};
    NavSection site{{NavItem{u"event_note"_s, l10n.pick(u"Arbeitsplan"_s, u"Work log"_s, u"Plani i punës"_s),
                             AppRoute::planMonths, {u"/plan"_s}},
                     NavItem{u"event"_s, l10n.pick(u"Kalender"_s, u"Calendar"_s, u"Kalendari"_s), AppRoute::calendar,
                             {u"/calendar"_s}},
                     NavItem{u"square_foot"_s, l10n.pick(u"m²-Rechner"_s, u"m² calculator"_s, u"Llogaritësi m²"_s),
                             AppRoute::measureMonths, {u"/measure"_s}}},
                    l10n.pick(u"Baustelle"_s, u"Site"_s, u"Punishtja"_s)};
    NavSection books{{NavItem{u"description"_s, l10n.pick(u"Angebote"_s, u"Quotes"_s, u"Ofertat"_s),
                              AppRoute::offerMonths, {u"/offers"_s}},
                      NavItem{u"receipt_long"_s, l10n.pick(u"Rechnungen"_s, u"Invoices"_s, u"Faturat"_s),
                              AppRoute::invoiceMonths, {u"/invoices"_s}},
                      NavItem{u"receipt"_s, l10n.pick(u"Belege"_s, u"Receipts"_s, u"Dëftesat"_s),
                              AppRoute::receiptMonths, {u"/receipts"_s}},
                      NavItem{u"badge"_s, l10n.pick(u"Kunden"_s, u"Customers"_s, u"Klientët"_s), AppRoute::customers,
                              {u"/customers"_s}}},
                     l10n.pick(u"Buchhaltung"_s, u"Bookkeeping"_s, u"Kontabiliteti"_s)};
    // Entries appear in the order they are appended: an admin sees workers, settings,
    // administration; a foreman the first two; a worker just the settings.
    NavSection manage{{}, l10n.pick(u"Verwalten"_s, u"Manage"_s, u"Menaxho"_s)};
    if (manages)
        manage.items.append(NavItem{u"people"_s, l10n.pick(u"Mitarbeiter"_s, u"Workers"_s, u"Punëtorët"_s),
                                    AppRoute::employees, {u"/employees"_s}});
    manage.items.append(NavItem{u"settings"_s, settings, AppRoute::settings, {u"/settings"_s}});
    if (admin)
        manage.items.append(NavItem{u"tune"_s, l10n.pick(u"Verwaltung"_s, u"Administration"_s, u"Administrimi"_s),
                                    AppRoute::admin, {u"/admin"_s}});
    return {dashboard, site, books, manage};
}

// Home has to equal "/" exactly: other paths begin with the same character, so a prefix test would
// mark it on those pages too. The other entries match by the start of the path, so "/offers/7"
// marks the entry with the prefix "/offers". The comparison is by characters and not by path
// segments, which matters when choosing a new prefix.
bool AppShell::isCurrent(const NavItem& item, const QString& location) {
    if (item.route == AppRoute::home) return location == u"/"_s;
    if (location.startsWith(routePath(item.route))) return true;
    for (const auto& prefix : item.prefixes)
        if (location.startsWith(prefix)) return true;
    return false;
}

// Splits the entries between the bar and the More sheet and finds the selected one. An admin has 1
// + 3 + 4 + 3 = 11 entries: three go into the bar and eight into the sheet, still grouped by
// section. The bar follows the order of the route list below, not that of the sections.
BottomBarModel AppShell::bottomBarFor(const QList<NavSection>& sections, const QString& location) {
    QList<NavItem> all;
    for (const auto& s : sections) all += s.items;
    BottomBarModel m;
    for (AppRoute route : {AppRoute::home, AppRoute::planMonths, AppRoute::invoiceMonths})
        for (const auto& item : all)
            if (item.route == route) m.items.append(item);
    // A platform user's menu contains just one of the three routes, home. One is fewer than two,
    // so the bar takes the whole menu, platform page and settings, and no More entry is needed.
    if (m.items.size() < 2) m.items = all;
    for (const auto& s : sections) {
        NavSection rest{{}, s.title};
        for (const auto& item : s.items)
            if (!m.items.contains(item)) rest.items.append(item);
        if (!rest.items.isEmpty()) m.hasMore = true;
        // Added even when empty, so `more` has one section per input section; `showMore` skips the
        // empty ones.
        m.more.append(rest);
    }
    m.selected = -1;
    for (int i = 0; i < m.items.size(); ++i) {
        if (isCurrent(m.items[i], location)) {
            // The first match wins, so at most one entry is highlighted.
            m.selected = i;
            break;
        }
    }
    if (m.selected < 0) {
        // Nothing in the bar matches the location. On "/calendar" the calendar entry is in the
        // sheet, so an admin's bar gets 3, the index of More. A location that no entry matches
        // gives 0, the first entry.
        const bool anyCurrent = std::any_of(all.begin(), all.end(), [&](const NavItem& it) { return isCurrent(it, location); });
        m.selected = (m.hasMore && anyCurrent) ? int(m.items.size()) : 0;
    }
    return m;
}

// Puts `page` into the shell, which owns it from then on, and discards the one before. Passing the
// current page again doesn't delete it, and null leaves the area empty.
void AppShell::setPage(QWidget* page) {
    if (page_ && page_ != page) {
        pageHolder_->removeWidget(page_);
        // Deletion waits for the event loop, so the old page is hidden now; otherwise it could
        // still be seen together with the new one.
        page_->hide();
        page_->deleteLater();
    }
    page_ = page;
    if (page) pageHolder_->addWidget(page);
}

void AppShell::setMatch(const router::RouteMatch& match) {
    // Kept because `rebuild` also runs for changes of language, user, company or width and needs
    // the last location each time.
    location_ = match.path;
    rebuild();
}

void AppShell::resizeEvent(QResizeEvent* event) {
    router::ShellFrame::resizeEvent(event);
    updateLayout();
}

void AppShell::updateLayout() {
    const QWidget* w = window();
    // The width of the whole window decides. A shell that isn't inside a window yet is its own
    // `window()`, and then its own width counts.
    const bool wide = w && w != this ? shellShowsRail(w->width()) : shellShowsRail(width());
    // Most steps of a resize stay on the same side of the limit and end here, which saves making
    // the entries anew. The second test lets the call through when `wide_` already has the right
    // value but the rail's visibility doesn't match it yet.
    if (wide == wide_ && rail_->isVisibleTo(this) == wide) return;
    wide_ = wide;
    rebuild();
}

// Reads the current values from the container, whatever caused the call, so the parts show one
// consistent state. Of the rail and the bottom bar just the visible one is filled; the hidden one
// keeps old content until `updateLayout` switches the layout and calls this again.
void AppShell::rebuild() {
    auto& c = watcher_.container();
    const AppL10n l10n = c.read(appL10nProvider);
    const auto user = c.read(currentUserProvider);
    const auto company = c.read(companyStreamProvider).valueOrNull();
    // Two levels are unwrapped: the provider may have no value yet, and its value may be that no
    // firm is viewed. Both become an empty string, which counts as not viewing.
    const QString viewed = c.read(platformViewingCompanyProvider).valueOrNull().value_or(std::nullopt).value_or(QString());
    viewing_ = !viewed.isEmpty();
    const auto sections = sectionsFor(l10n, user, viewing_);

    rail_->setVisible(wide_);
    bottomBar_->setVisible(!wide_);
    if (wide_)
        rail_->present(l10n, sections, location_, company, user);
    else
        bottomBar_->present(l10n, sections, location_);
    topBar_->present(l10n, !wide_, company);
    viewingBar_->setVisible(viewing_);
    if (viewing_) viewingBar_->present(l10n, viewed);
}

// Changes nothing in the shell itself: the router is asked by route name, and the highlighted
// entry moves once `setMatch` is called with the new path.
void AppShell::go(AppRoute route) { watcher_.container().read(goRouterProvider)->goNamed(routeName(route)); }
