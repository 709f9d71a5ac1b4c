/*
 * Paints a button with the current language code and opens a menu of languages below it. Choosing
 * an entry only starts the change of locale; code, tick and size are updated when the watched
 * locale provider reports a value, so a change made elsewhere shows here too. Tooltip and
 * accessible name follow the texts provider in the same way.
 */
#include "core/widgets/language_menu.h"

#include "core/l10n/providers.h"
#include "core/preferences/providers.h"
#include "async/task.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

struct Language {
    QString code;
    QString name;
    QLocale::Language language;
};

const QList<Language>& languages() {
    static const QList<Language> list{{u"de"_s, u"Deutsch"_s, QLocale::German},
                                      {u"sq"_s, u"Shqip"_s, QLocale::Albanian},
                                      {u"en"_s, u"English"_s, QLocale::English}};
    return list;
}

// Shared by sizeHint and paintEvent: if the two used different measures, the code would be cut off
// or leave a gap before the arrow.
constexpr int padLeft = 12, padTop = 10, padRight = 8, padBottom = 10, arrow = 17;

}  // namespace

LanguageMenu::LanguageMenu(state::ProviderContainer& container, QWidget* parent)
    : QAbstractButton(parent), watcher_(container), menu_(new QMenu(this)) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    for (const Language& language : languages()) {
        QAction* action = menu_->addAction(language.name);
        action->setData(language.code);
        connect(action, &QAction::triggered, this, [this, locale = QLocale(language.language)] {
            async::spawn(watcher_.container().read(localeControllerProvider.notifier()).set(locale),
                         u"language change failed"_s, u"preferences"_s);
        });
    }
    connect(this, &QAbstractButton::clicked, this, &LanguageMenu::openMenu);
    // A theme can bring another font, so the size is asked for again as well as the colours.
    ui::onThemeChanged(this, [this] {
        updateGeometry();
        update();
    });
    watcher_.watch(localeControllerProvider, [this](const QLocale& locale) {
        code_ = languageCode(resolveLocale(locale));
        // The current language carries a tick; the others keep its room.
        for (QAction* action : menu_->actions()) {
            // The tick relies on languageCode giving a code spelled as in the table above; with
            // any other code no entry would be ticked.
            const bool current = action->data().toString() == code_;
            action->setIcon(current ? ui::symbolIcon(u"check"_s, ui::ColorRole::primary) : QIcon());
            action->setProperty("current", current);
        }
        updateGeometry();
        update();
    });
    watcher_.watch(appL10nProvider, [this](const AppL10n& l10n) {
        setToolTip(l10n.pick(u"Sprache"_s, u"Language"_s, u"Gjuha"_s));
        setAccessibleName(toolTip());
    });
}

void LanguageMenu::openMenu() { menu_->popup(mapToGlobal(QPoint(0, height() + 4))); }

// A code 20 pixels wide in a font 16 high gives 12 + 20 + 4 + 17 + 8 = 61 by 10 + 17 + 10 = 37,
// the arrow being taller than the text.
QSize LanguageMenu::sizeHint() const {
    const QFontMetricsF fm(ui::Theme::of().textTheme.labelLarge.font());
    const qreal w = padLeft + fm.horizontalAdvance(code_.toUpper()) + 4 + arrow + padRight;
    const qreal h = padTop + std::max<qreal>(fm.height(), arrow) + padBottom;
    return {int(std::ceil(w)), int(std::ceil(h))};
}

void LanguageMenu::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ui::ThemeData& t = ui::Theme::of();
    const ui::ColorScheme& s = t.colorScheme;
    // Half a pixel inwards, the one pixel outline lies on whole pixels and inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(ui::hasKeyboardFocus(this) ? s.primary : s.outline, 1));
    p.setBrush(isDown() || underMouse() ? s.surfaceContainerHigh : s.surfaceContainerLowest);
    p.drawRoundedRect(box, 12, 12);
    const ui::TextStyle style = t.textTheme.labelLarge;
    p.setFont(style.font());
    p.setPen(style.color);
    const QRectF text(padLeft, 0, width() - padLeft - padRight - arrow - 4, height());
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, code_.toUpper());
    ui::paintSymbol(p, QRectF(width() - padRight - arrow, (height() - arrow) / 2.0, arrow, arrow),
                    u"expand_more"_s, s.onSurfaceVariant, arrow);
}
