/*
 * Turns a ThemeData into what Qt widgets draw with: an application palette, a font and one
 * generated style sheet, put together by the small string helpers at the top. Theme::apply stores
 * the theme first, hands these three to QApplication and emits changed last, so listeners find
 * everything in place. The single Theme object, created on first use, also filters the
 * application's events to record how widgets got the focus, to prepare popup windows and to notice
 * platform theme changes. It reads the platform's brightness on creation, so it must exist before
 * other code replaces the application palette.
 */
#include "ui/theme.h"

#include "ui/icons.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFocusEvent>
#include <QMenu>
#include <QWidget>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>

namespace ui {
namespace {

// Rounds to whole pixels with halves going away from zero, so 14.5 gives "15px".
QString px(qreal v) { return QString::number(std::lround(v)) + QStringLiteral("px"); }
// Three decimals keep sizes that whole pixels would lose: 14.5 at 96 dpi becomes "10.875pt".
// TextStyle::font uses the same conversion, so styled and custom-painted text agree in size.
QString pt(qreal pxSize) { return QString::number(pixelsToPoints(pxSize), 'f', 3) + QStringLiteral("pt"); }

// Carries family, size and weight only; a style's colour, letter spacing and line height do not
// reach the sheet this way.
QString fontDecl(const TextStyle& s) {
    return QStringLiteral("font-family: \"%1\"; font-size: %2; font-weight: %3;")
        .arg(s.family, pt(s.size))
        .arg(s.weight);
}

// An invalid colour or a width of zero or less means no border. Thinner strokes are raised to 1,
// since 0.4 would otherwise round to "0px" and vanish.
QString border(const BorderSide& side) {
    if (!side.color.isValid() || side.width <= 0) return QStringLiteral("border: none;");
    return QStringLiteral("border: %1 solid %2;").arg(px(std::max<qreal>(1, side.width)), cssColor(side.color));
}

// Writes the sides in style sheet order: top, right, bottom, left. `shrink` is the border width,
// taken off each side so that border plus padding keeps the size the theme asks for; the clamp
// keeps a wide border from making the padding negative.
QString padding(const QMargins& m, int shrink = 0) {
    return QStringLiteral("padding: %1 %2 %3 %4;")
        .arg(px(std::max(0, m.top() - shrink)), px(std::max(0, m.right() - shrink)),
             px(std::max(0, m.bottom() - shrink)), px(std::max(0, m.left() - shrink)));
}

// `selector` must be a single selector: with a comma list, the ":hover" and other states appended
// below would attach to the last entry only.
QString buttonRules(const QString& selector, const ButtonStyle& b, const QColor& hover) {
    const int borderWidth = b.border.color.isValid() ? std::max<int>(1, std::lround(b.border.width)) : 0;
    QString css;
    // In a style sheet min-height covers the content alone, so the vertical padding is taken off,
    // counting the top twice. For a minimum height of 40, padding 10 and a 1px border: 20 content
    // + 2 x 9 padding + 2 x 1 border = 40.
    css += QStringLiteral("%1 { background: %2; color: %3; %4 border-radius: %5; %6 min-height: %7; %8 }\n")
               .arg(selector, cssColor(b.background), cssColor(b.foreground), border(b.border), px(b.radius),
                    padding(b.padding, borderWidth), px(b.minimumHeight - 2 * b.padding.top()),
                    fontDecl(b.textStyle));
    css += QStringLiteral("%1:hover { background: %2; }\n").arg(selector, cssColor(hover));
    // A pressed button under the mouse matches the hover rule too. Both weigh the same, so this
    // one must come later to win, and the disabled rule comes last for the same reason.
    css += QStringLiteral("%1:pressed { background: %2; }\n").arg(selector, cssColor(hover.darker(106)));
    css += QStringLiteral("%1:disabled { background: %2; color: %3; }\n")
               .arg(selector, cssColor(b.disabledBackground), cssColor(b.disabledForeground));
    return css;
}

// Blends `over` at `opacity` onto `base`.
QColor blend(const QColor& base, const QColor& over, qreal opacity) {
    // A fully transparent base has no meaningful colour, and keeping its alpha would make the
    // result invisible, so the overlay itself is returned as a faint tint. Otherwise each channel
    // moves towards `over` and the base's alpha stays: red 103 towards 255 at 0.08 gives about
    // 115.
    if (base.alpha() == 0) return withOpacity(over, opacity);
    return QColor::fromRgbF(float(base.redF() + (over.redF() - base.redF()) * opacity),
                            float(base.greenF() + (over.greenF() - base.greenF()) * opacity),
                            float(base.blueF() + (over.blueF() - base.blueF()) * opacity), base.alphaF());
}

// Style sheets take images only from files: the drop-down arrow of combo
// boxes is drawn once per colour into a folder that lives with the process.
QString arrowImage(const QColor& color) {
    // Static, so the folder outlasts the call: the sheet refers to the images by path. It is
    // removed when the process exits normally.
    static QTemporaryDir dir;
    if (!dir.isValid()) return {};
    // The name includes the alpha, so colours that differ only in opacity get separate files.
    // Opaque 0x49454F gives "expand_more_ff49454f.png", and a later theme with the same colour
    // reuses it.
    const QString path = dir.filePath(QStringLiteral("expand_more_%1.png").arg(color.name(QColor::HexArgb).mid(1)));
    if (!QFile::exists(path)) {
        // Twice the 18px at which the sheet shows the arrow, which leaves detail for high-density
        // screens.
        QPixmap pixmap(36, 36);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paintSymbol(painter, QRectF(0, 0, 36, 36), QStringLiteral("expand_more"), color, 36);
        // Painting has to be finished before the pixmap is saved.
        painter.end();
        pixmap.save(path);
    }
    // The path goes into a url(), where a backslash would be read as an escape.
    return QDir::fromNativeSeparators(path);
}

}  // namespace

// The brightness is taken from the palette in force at this moment, which is the platform's as
// long as nothing has replaced it. The filter goes on the application object and so sees events
// for all objects in its thread; without an application object at this point it is not installed
// later either.
Theme::Theme() {
    current_ = ThemeData::base(ColorScheme::baselineLight(), QApplication::font().family());
    platformBrightness_ = brightnessOf(QGuiApplication::palette());
    if (qApp) qApp->installEventFilter(this);
}

// Never deleted, so no destructor runs at exit after the application object has gone.
Theme& Theme::instance() {
    static Theme* theme = new Theme();  // lives as long as the process
    return *theme;
}

// The reference points into the singleton, and `apply` overwrites that object in place: a kept
// reference shows the new theme, a copied value does not.
const ThemeData& Theme::of() { return instance().current_; }

void Theme::apply(const ThemeData& theme) {
    Theme& self = instance();
    // Stored before the calls below, because they can make widgets update at once and
    // custom-painted controls read `of()`.
    self.current_ = theme;
    self.applied_ = true;
    // Fusion takes its colours from the palette on every platform, while native styles may ignore
    // parts of it. QApplication takes ownership of the new style.
    if (QApplication::style()->name().compare(QStringLiteral("fusion"), Qt::CaseInsensitive) != 0)
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(paletteFor(theme));
    QApplication::setFont(theme.textTheme.bodyMedium.font());
    qApp->setStyleSheet(styleSheetFor(theme));
    // Last, so that slots see the new palette, font and sheet together.
    Q_EMIT self.changed();
}

// Watches without consuming: the base class call at the end returns false, so each event goes on
// to its receiver.
bool Theme::eventFilter(QObject* watched, QEvent* event) {
    // Menus and tool tips are windows: they can show rounded corners only
    // when their background is translucent, set before they are shown.
    if (event->type() == QEvent::Polish && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        // The tool tip's class is private to Qt, so its label is recognised by object name instead
        // of by a cast.
        const bool popup = qobject_cast<QMenu*>(widget) || widget->objectName() == u"qtooltip_label";
        if (popup && widget->isWindow() && !widget->testAttribute(Qt::WA_TranslucentBackground))
            widget->setAttribute(Qt::WA_TranslucentBackground);
    }
    if (event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Rewritten on each focus gain, so a click clears what an earlier Tab set. Getting the
        // focus back because the window became active also counts as not from the keyboard.
        // Nothing resets it on focus loss, which is why hasKeyboardFocus checks the focus as well.
        watched->setProperty("ui.keyboardFocus", reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                                                     reason == Qt::ShortcutFocusReason);
    }
    // One platform change can reach many objects. The flag folds that burst into a single recheck,
    // run from the event loop so that the palette is not swapped in the middle of event delivery.
    if (event->type() == QEvent::ThemeChange && !recheckPosted_) {
        recheckPosted_ = true;
        QTimer::singleShot(0, this, [this] { recheckPlatform(); });
    }
    return QObject::eventFilter(watched, event);
}

void Theme::recheckPlatform() {
    recheckPosted_ = false;
    Brightness now;
    if (applied_) {
        // The application palette hides the platform's: drop it for a moment.
        const QPalette ours = QGuiApplication::palette();
        // A default-constructed palette makes Qt fall back to the platform's, which the next line
        // reads. `ours` is a copy taken beforehand, so it can be put back unchanged.
        QApplication::setPalette(QPalette());
        now = brightnessOf(QGuiApplication::palette());
        QApplication::setPalette(ours);
    } else {
        now = brightnessOf(QGuiApplication::palette());
    }
    // A theme change that keeps the brightness, such as a new accent colour, ends here without a
    // signal.
    if (now == platformBrightness_) return;
    // Updated before the signal, so a slot that asks platformBrightness() gets the new value.
    platformBrightness_ = now;
    Q_EMIT platformBrightnessChanged(now);
}

// Compares the two colours instead of using a fixed threshold: light text on a darker window means
// dark. Equal lightness counts as light.
Brightness brightnessOf(const QPalette& palette) {
    const QColor window = palette.color(QPalette::Active, QPalette::Window);
    const QColor text = palette.color(QPalette::Active, QPalette::WindowText);
    return window.lightnessF() < text.lightnessF() ? Brightness::dark : Brightness::light;
}

QPalette paletteFor(const ThemeData& t) {
    const ColorScheme& s = t.colorScheme;
    QPalette p;
    // Without a colour group, setColor fills the active, inactive and disabled groups alike, so
    // the disabled colours further down must be set after these.
    auto set = [&p](QPalette::ColorRole role, const QColor& color) { p.setColor(role, color); };
    set(QPalette::Window, t.scaffoldBackground);
    set(QPalette::WindowText, s.onSurface);
    set(QPalette::Base, s.surfaceContainerLowest);
    set(QPalette::AlternateBase, s.surfaceContainerHigh);
    set(QPalette::Text, s.onSurface);
    set(QPalette::Button, s.surfaceContainerLowest);
    set(QPalette::ButtonText, s.onSurface);
    set(QPalette::BrightText, s.onError);
    set(QPalette::Highlight, s.primary);
    set(QPalette::HighlightedText, s.onPrimary);
    set(QPalette::Link, s.primary);
    set(QPalette::LinkVisited, s.primary);
    set(QPalette::PlaceholderText, s.onSurfaceVariant);
    set(QPalette::ToolTipBase, t.tooltip.background);
    set(QPalette::ToolTipText, t.tooltip.textStyle.color);
    set(QPalette::Light, s.surfaceContainerLowest);
    set(QPalette::Midlight, s.surfaceContainerHigh);
    set(QPalette::Mid, s.outline);
    set(QPalette::Dark, s.onSurfaceVariant);
    set(QPalette::Shadow, s.shadow);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, withOpacity(s.onSurface, 0.38));
    p.setColor(QPalette::Disabled, QPalette::Highlight, withOpacity(s.onSurface, 0.12));
    return p;
}

// Alpha is written from 0 to 255 like the other channels: opaque 0x6750A4 gives "rgba(103, 80,
// 164, 255)". An unset theme colour becomes "transparent", which keeps the rule valid.
QString cssColor(const QColor& c) {
    if (!c.isValid()) return QStringLiteral("transparent");
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// Order matters in this sheet: where two matching rules weigh the same, the later one wins.
// Widgets opt in through the dynamic properties "variant", "tone" and "error"; changing one on a
// widget that is already styled needs a repolish to show. The frameShape values 4 and 5 at the end
// are QFrame's HLine and VLine.
QString styleSheetFor(const ThemeData& t) {
    const ColorScheme& s = t.colorScheme;
    const InputDecorationTheme& in = t.inputDecoration;
    QString css;

    // Buttons: QPushButton with the dynamic property "variant".
    css += buttonRules(QStringLiteral("QPushButton[variant=\"filled\"]"), t.filledButton,
                       blend(t.filledButton.background, t.filledButton.foreground, 0.08));
    // Hover tints with the neutral onSurface here, while the filled and text variants use their
    // own foreground.
    css += buttonRules(QStringLiteral("QPushButton[variant=\"outlined\"]"), t.outlinedButton,
                       blend(t.outlinedButton.background, s.onSurface, 0.05));
    css += buttonRules(QStringLiteral("QPushButton[variant=\"text\"]"), t.textButton,
                       blend(t.textButton.background, t.textButton.foreground, 0.08));
    // Two attributes outweigh the plain variant rule. The hover colour is mixed again from the
    // error colours, since the variant's own hover is based on its normal background.
    css += QStringLiteral("QPushButton[variant=\"filled\"][tone=\"danger\"] { background: %1; color: %2; }\n"
                          "QPushButton[variant=\"filled\"][tone=\"danger\"]:hover { background: %3; }\n")
               .arg(cssColor(s.error), cssColor(s.onError), cssColor(blend(s.error, s.onError, 0.08)));
    css += QStringLiteral("QPushButton[variant=\"text\"][tone=\"danger\"] { color: %1; }\n").arg(cssColor(s.error));
    css += QStringLiteral("QPushButton[variant] { text-align: center; }\n");
    css += QStringLiteral("QPushButton[variant=\"filled\"]:focus, QPushButton[variant=\"text\"]:focus { outline: none; }\n");

    // Icon buttons: QToolButton with variant "icon".
    css += QStringLiteral("QToolButton[variant=\"icon\"] { background: transparent; border: none; border-radius: %1;"
                          " min-width: %2; min-height: %2; padding: 0px; }\n"
                          "QToolButton[variant=\"icon\"]:hover, QToolButton[variant=\"icon\"]:pressed { background: %3; }\n")
               .arg(px(t.iconButton.minimumSize / 2.0), px(t.iconButton.minimumSize), cssColor(t.iconButton.highlight));

    // Text fields.
    const QString fieldSelectors = QStringLiteral(
        "QLineEdit, QPlainTextEdit, QTextEdit, QComboBox, QSpinBox, QDoubleSpinBox, QDateEdit, QTimeEdit");
    // At least 1, and whole pixels, because the same number is used for the border and for
    // shrinking the padding.
    const int enabledWidth = std::max<int>(1, std::lround(in.enabledBorder.side.width));
    const int focusedWidth = std::max<int>(1, std::lround(in.focusedBorder.side.width));
    css += QStringLiteral("%1 { background: %2; color: %3; border: %4 solid %5; border-radius: %6; %7 %8"
                          " selection-background-color: %9; selection-color: %10; }\n")
               .arg(fieldSelectors, cssColor(in.fillColor), cssColor(s.onSurface), px(enabledWidth),
                    cssColor(in.enabledBorder.side.color), px(in.enabledBorder.radius),
                    padding(in.contentPadding, enabledWidth), fontDecl(t.textTheme.bodyLarge.withSize(14.5)),
                    cssColor(withOpacity(s.primary, 0.25)), cssColor(s.onSurface));
    // The selectors are spelled out because each needs its own ":focus". Padding shrinks as the
    // border grows, so the text stays put: with padding 14, 1 + 13 unfocused equals 2 + 12
    // focused.
    css += QStringLiteral("QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QComboBox:focus, QSpinBox:focus,"
                          " QDoubleSpinBox:focus, QDateEdit:focus, QTimeEdit:focus { border: %1 solid %2; %3 }\n")
               .arg(px(focusedWidth), cssColor(in.focusedBorder.side.color), padding(in.contentPadding, focusedWidth));
    // Changes the colour alone, so the border width still comes from the normal or focused rule.
    css += QStringLiteral("QLineEdit[error=\"true\"], QComboBox[error=\"true\"], QPlainTextEdit[error=\"true\"] {"
                          " border-color: %1; }\n")
               .arg(cssColor(in.errorBorder.side.color));
    // Needed because the plain error rule also matches a focused field; the extra state makes this
    // one win.
    css += QStringLiteral("QLineEdit[error=\"true\"]:focus, QComboBox[error=\"true\"]:focus,"
                          " QPlainTextEdit[error=\"true\"]:focus { border-color: %1; }\n")
               .arg(cssColor(in.focusedErrorBorder.side.color));
    // Comes after the error rule, so a disabled field with an error shows the disabled border.
    css += QStringLiteral("QLineEdit:disabled, QPlainTextEdit:disabled, QTextEdit:disabled, QComboBox:disabled,"
                          " QSpinBox:disabled, QDoubleSpinBox:disabled, QDateEdit:disabled, QTimeEdit:disabled {"
                          " border-color: %1; color: %2; }\n")
               .arg(cssColor(in.disabledBorder.side.color), cssColor(withOpacity(s.onSurface, 0.38)));
    css += QStringLiteral("QComboBox::drop-down { border: none; width: 28px; subcontrol-origin: padding;"
                          " subcontrol-position: center right; }\n"
                          "QComboBox::down-arrow { image: url(%1); width: 18px; height: 18px; }\n")
               .arg(arrowImage(s.onSurfaceVariant));
    // The drop-down list is a separate item view that does not take the field's look. Text keeps
    // its colour when selected; only the background marks the row.
    css += QStringLiteral("QComboBox QAbstractItemView { background: %1; color: %2; border: 1px solid %3;"
                          " selection-background-color: %4; selection-color: %2; outline: none; padding: 4px; }\n")
               .arg(cssColor(t.popupMenu.color), cssColor(s.onSurface), cssColor(s.outline),
                    cssColor(s.surfaceContainerHigh));

    // Menus and tool tips.
    css += QStringLiteral("QMenu { background: %1; color: %2; %3 border-radius: %4; padding: 6px 0px; }\n"
                          "QMenu::item { padding: 0px 24px 0px 12px; min-height: 48px; min-width: 120px; background: transparent;"
                          " border-radius: 8px; margin: 0px 6px; }\n"
                          "QMenu::item:selected { background: %5; }\n"
                          "QMenu::icon { padding-left: 12px; }\n"
                          "QMenu::separator { height: 1px; background: %6; margin: 4px 0px; }\n")
               .arg(cssColor(t.popupMenu.color), cssColor(s.onSurface), border(t.popupMenu.border),
                    px(t.popupMenu.radius), cssColor(s.surfaceContainerHigh), cssColor(t.divider.color));
    // The rounded corners rely on the translucent background that eventFilter sets on the tool
    // tip's window.
    css += QStringLiteral("QToolTip { background: %1; color: %2; border: none; border-radius: %3; padding: 4px 8px; %4 }\n")
               .arg(cssColor(t.tooltip.background), cssColor(t.tooltip.textStyle.color), px(t.tooltip.radius),
                    fontDecl(t.tooltip.textStyle));

    // Scrolling.
    css += QStringLiteral("QScrollArea { background: transparent; border: none; }\n"
                          "QScrollArea > QWidget > QWidget { background: transparent; }\n"
                          "QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }\n"
                          "QScrollBar:horizontal { background: transparent; height: 10px; margin: 2px; }\n"
                          "QScrollBar::handle { background: %1; border-radius: 3px; min-height: 32px; min-width: 32px; }\n"
                          "QScrollBar::handle:hover { background: %2; }\n"
                          "QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; }\n"
                          "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }\n")
               .arg(cssColor(withOpacity(s.onSurfaceVariant, 0.35)), cssColor(withOpacity(s.onSurfaceVariant, 0.6)));

    // Hairlines (QFrame lines) take the divider colour.
    css += QStringLiteral("QFrame[frameShape=\"4\"] { color: %1; background: %1; border: none; max-height: %2; }\n"
                          "QFrame[frameShape=\"5\"] { color: %1; background: %1; border: none; max-width: %2; }\n")
               .arg(cssColor(t.divider.color), px(t.divider.thickness));
    return css;
}

// A null widget, or one that has had no focus event yet, gives false.
bool hasKeyboardFocus(const QWidget* widget) {
    return widget && widget->hasFocus() && widget->property("ui.keyboardFocus").toBool();
}

// `widget` must not be null here, whereas isSurface accepts null. The mark stays on the widget, as
// nothing here removes it.
void markSurface(QWidget* widget) { widget->setProperty("ui.surface", true); }
bool isSurface(const QWidget* widget) { return widget && widget->property("ui.surface").toBool(); }

// `context` is the receiver, so Qt drops the connection when it is destroyed and `fn` may safely
// capture it. `fn` is not called now; a caller that needs the current theme applied must run it
// once itself.
void onThemeChanged(QObject* context, std::function<void()> fn) {
    QObject::connect(&Theme::instance(), &Theme::changed, context, std::move(fn));
}

}  // namespace ui
