/*
 * Checks the look of the app from the font files up to the applied theme. The font tests ask Qt
 * which face it really matched, the AppTheme tests compare the light and dark theme data with
 * fixed tables of colours, sizes and settings, and the last test applies both themes and reads
 * them back from QApplication. The applied theme and the loaded fonts are shared by the whole
 * process, so what one test leaves behind is seen by the next.
 */
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTextLayout>

namespace {

// Gives the colour as 0xAARRGGBB, so one comparison covers the alpha as well: the leading FF in
// the tables means opaque.
QRgb rgb(const QColor& c) { return c.rgba(); }

TEST(AppFonts, AllBundledFilesLoadUnderTheirFamilies) {
    const AppFonts& fonts = loadAppFonts();
    EXPECT_TRUE(fonts.complete);
    EXPECT_EQ(fonts.text, u"Inter");
    EXPECT_EQ(fonts.mono, u"JetBrains Mono");
    EXPECT_EQ(fonts.symbols, u"Material Symbols Outlined");
    EXPECT_EQ(fonts.icons, u"Material Icons");
    // The documents load these two by path.
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/assets/fonts/Inter-400.ttf")));
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/assets/fonts/Inter-700.ttf")));
    EXPECT_EQ(&loadAppFonts(), &fonts);  // loaded once
}

TEST(AppFonts, EveryTextWeightResolvesToItsOwnFace) {
    const AppFonts& fonts = loadAppFonts();
    for (int weight : {400, 500, 600, 700}) {
        QFont font(fonts.text);
        font.setWeight(QFont::Weight(weight));
        // QFont only holds the request; QFontInfo reports the face Qt matched. If the file of one
        // weight were not loaded, a neighbouring face would be matched and its weight reported
        // here.
        QFontInfo info(font);
        EXPECT_EQ(info.family(), fonts.text) << weight;
        EXPECT_EQ(info.weight(), weight);
    }
    for (int weight : {400, 600}) {
        QFont font(fonts.mono);
        font.setWeight(QFont::Weight(weight));
        EXPECT_EQ(QFontInfo(font).family(), fonts.mono);
        EXPECT_EQ(QFontInfo(font).weight(), weight);
    }
}

TEST(SymbolIcons, ANameBecomesOneGlyphInBothStyles) {
    loadAppFonts();
    for (auto style : {ui::IconStyle::outlined, ui::IconStyle::filled}) {
        // The names stand as plain text that the icon font joins into a ligature. Without it
        // "arrow_back" would be laid out as ten glyphs, one for each letter.
        for (const char* name : {"arrow_back", "cloud_off", "more_horiz", "calendar_today"}) {
            QTextLayout layout(QString::fromLatin1(name), ui::iconFont(24, style));
            layout.beginLayout();
            layout.createLine();
            layout.endLayout();
            const auto runs = layout.glyphRuns();
            // This has to be an ASSERT, since the lines below call first(), which needs a list
            // that is not empty. Two runs would mean that the text was split, for example between
            // two fonts.
            ASSERT_EQ(runs.size(), 1) << name;
            EXPECT_EQ(runs.first().glyphIndexes().size(), 1) << name;
            // A fallback font could also supply a single glyph, so the family that was really used
            // is compared too.
            EXPECT_EQ(runs.first().rawFont().familyName(), ui::iconFamily(style));
        }
    }
}

TEST(AppTheme, ColourSchemesFollowTheTable) {
    const ui::ColorScheme l = AppTheme::light().colorScheme;
    const ui::ColorScheme d = AppTheme::dark().colorScheme;
    EXPECT_EQ(l.brightness, ui::Brightness::light);
    EXPECT_EQ(d.brightness, ui::Brightness::dark);
    struct Row {
        const char* role;
        QColor light, dark;
        QRgb wantLight, wantDark;
    };
    // Several roles share a value: secondary equals primary, surfaceContainer equals
    // surfaceContainerLowest, and outlineVariant equals outline. A changed base colour therefore
    // tends to show up in more than one row. The onTertiary and onError colours are white in both
    // modes, while onPrimary turns from white to near black in dark.
    const Row rows[] = {
        {"primary", l.primary, d.primary, 0xFF1D4ED8, 0xFF6C93F5},
        {"onPrimary", l.onPrimary, d.onPrimary, 0xFFFFFFFF, 0xFF08101D},
        {"secondary", l.secondary, d.secondary, 0xFF1D4ED8, 0xFF6C93F5},
        {"onSecondary", l.onSecondary, d.onSecondary, 0xFFFFFFFF, 0xFF08101D},
        {"secondaryContainer", l.secondaryContainer, d.secondaryContainer, 0xFFE4EBFB, 0xFF1B2E4F},
        {"onSecondaryContainer", l.onSecondaryContainer, d.onSecondaryContainer, 0xFF15329B, 0xFF6C93F5},
        {"tertiary", l.tertiary, d.tertiary, 0xFF13795B, 0xFF3FBF93},
        {"onTertiary", l.onTertiary, d.onTertiary, 0xFFFFFFFF, 0xFFFFFFFF},
        {"tertiaryContainer", l.tertiaryContainer, d.tertiaryContainer, 0xFFDFF1EA, 0xFF0F2A22},
        {"error", l.error, d.error, 0xFFC0392B, 0xFFF07167},
        {"onError", l.onError, d.onError, 0xFFFFFFFF, 0xFFFFFFFF},
        {"errorContainer", l.errorContainer, d.errorContainer, 0xFFFBE6E3, 0xFF331916},
        {"surface", l.surface, d.surface, 0xFFF6F8FC, 0xFF0A1220},
        {"onSurface", l.onSurface, d.onSurface, 0xFF0F1B2D, 0xFFE8EEF7},
        {"surfaceContainerLowest", l.surfaceContainerLowest, d.surfaceContainerLowest, 0xFFFFFFFF, 0xFF111C2E},
        {"surfaceContainer", l.surfaceContainer, d.surfaceContainer, 0xFFFFFFFF, 0xFF111C2E},
        {"surfaceContainerHigh", l.surfaceContainerHigh, d.surfaceContainerHigh, 0xFFEFF3F9, 0xFF17253B},
        {"surfaceContainerHighest", l.surfaceContainerHighest, d.surfaceContainerHighest, 0xFFEFF3F9, 0xFF17253B},
        {"onSurfaceVariant", l.onSurfaceVariant, d.onSurfaceVariant, 0xFF5A6B84, 0xFF93A4BD},
        {"outline", l.outline, d.outline, 0xFFE1E8F2, 0xFF20304A},
        {"outlineVariant", l.outlineVariant, d.outlineVariant, 0xFFE1E8F2, 0xFF20304A},
    };
    for (const Row& row : rows) {
        // The role name is added to the message because a failed colour comparison shows just two
        // numbers.
        EXPECT_EQ(rgb(row.light), row.wantLight) << row.role;
        EXPECT_EQ(rgb(row.dark), row.wantDark) << row.role;
    }
}

TEST(AppTheme, TextFieldFillIsWhiteInLightAndContainerHighInDark) {
    EXPECT_EQ(rgb(AppTheme::light().inputDecoration.fillColor), 0xFFFFFFFFu);
    // The same value as surfaceContainerHigh in the dark scheme, whereas light uses pure white and
    // not its own container colour 0xFFEFF3F9.
    EXPECT_EQ(rgb(AppTheme::dark().inputDecoration.fillColor), 0xFF17253Bu);
    const ui::InputDecorationTheme in = AppTheme::light().inputDecoration;
    EXPECT_DOUBLE_EQ(in.enabledBorder.side.width, 1.2);
    EXPECT_DOUBLE_EQ(in.focusedBorder.side.width, 1.8);
    EXPECT_EQ(in.focusedBorder.side.color, AppTheme::light().colorScheme.primary);
    // The alpha is compared with a tolerance because half does not exist in eight bits: 127/255 is
    // 0.498 and 128/255 is 0.502, and both pass.
    EXPECT_NEAR(in.disabledBorder.side.color.alphaF(), 0.5, 0.01);
    EXPECT_DOUBLE_EQ(in.enabledBorder.radius, 12);
}

TEST(AppTheme, TextRolesFollowTheTable) {
    const ui::ThemeData t = AppTheme::light();
    struct Row {
        const char* role;
        ui::TextStyle style;
        qreal size;
        int weight;
        qreal spacing;
    };
    // A reference into t, so t must stay alive for the rest of the test.
    const ui::TextTheme& tt = t.textTheme;
    // Spacing follows size: large titles are drawn tighter, from -0.8 at 32 down to -0.1 at 16,
    // text from 15.5 to 13 has none, and the two smallest labels are opened up by 0.2 and 0.4.
    const Row rows[] = {
        {"displaySmall", tt.displaySmall, 32, 700, -0.8},   {"headlineMedium", tt.headlineMedium, 26, 700, -0.6},
        {"headlineSmall", tt.headlineSmall, 22, 700, -0.4}, {"titleLarge", tt.titleLarge, 18, 700, -0.2},
        {"titleMedium", tt.titleMedium, 16, 600, -0.1},     {"titleSmall", tt.titleSmall, 14.5, 600, 0},
        {"bodyLarge", tt.bodyLarge, 15.5, 400, 0},          {"bodyMedium", tt.bodyMedium, 14.5, 400, 0},
        {"bodySmall", tt.bodySmall, 13, 400, 0},            {"labelLarge", tt.labelLarge, 14, 600, 0},
        {"labelMedium", tt.labelMedium, 12.5, 600, 0.2},    {"labelSmall", tt.labelSmall, 11.5, 600, 0.4},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.style.family, u"Inter") << row.role;
        EXPECT_DOUBLE_EQ(row.style.size, row.size) << row.role;
        EXPECT_EQ(row.style.weight, row.weight) << row.role;
        EXPECT_DOUBLE_EQ(row.style.letterSpacing, row.spacing) << row.role;
    }
    EXPECT_DOUBLE_EQ(tt.bodySmall.height, 1.4);
    EXPECT_DOUBLE_EQ(tt.titleMedium.height, 1.35);
    // Small body text takes the muted colour and medium body text the full one, so the two roles
    // differ in more than size.
    EXPECT_EQ(tt.bodySmall.color, t.colorScheme.onSurfaceVariant);
    EXPECT_EQ(tt.bodyMedium.color, t.colorScheme.onSurface);
    // Roles the app does not replace keep the base sizes, in the app's family.
    EXPECT_DOUBLE_EQ(tt.displayLarge.size, 57);
    EXPECT_EQ(tt.displayLarge.family, u"Inter");
    // The same number as the replaced displaySmall, but this role is not in the table above and
    // has the base size.
    EXPECT_DOUBLE_EQ(tt.headlineLarge.size, 32);
}

TEST(AppTheme, MonoStylesUseTheMonospaceFamily) {
    const ui::ThemeData t = AppTheme::dark();
    // Built from the text theme passed in: the colour comes from bodyMedium, while family, size
    // and height are its own, with 13.5 against 14.5 for bodyMedium.
    const ui::TextStyle mono = MonoTextStyle::mono(t.textTheme);
    EXPECT_EQ(mono.family, loadAppFonts().mono);
    EXPECT_DOUBLE_EQ(mono.size, 13.5);
    EXPECT_EQ(mono.weight, 400);
    EXPECT_DOUBLE_EQ(mono.height, 1.3);
    EXPECT_EQ(mono.color, t.textTheme.bodyMedium.color);
    const ui::TextStyle strong = MonoTextStyle::monoStrong(t.textTheme);
    EXPECT_EQ(strong.weight, 600);
    EXPECT_EQ(strong.family, mono.family);
    // The family name in the style could be right with no such font loaded, so the font built from
    // it is resolved as well.
    EXPECT_EQ(QFontInfo(strong.font()).family(), loadAppFonts().mono);
}

TEST(AppTheme, ComponentSettings) {
    const ui::ThemeData l = AppTheme::light();
    const ui::ThemeData d = AppTheme::dark();
    // Settings that repeat a scheme colour are compared with the scheme and not with a number, so
    // that they must follow when the scheme changes. Fixed numbers are used below where light and
    // dark take different roles.
    EXPECT_EQ(l.card.color, l.colorScheme.surfaceContainerLowest);
    EXPECT_DOUBLE_EQ(l.card.radius, 16);
    EXPECT_DOUBLE_EQ(l.dialog.radius, 22);
    EXPECT_DOUBLE_EQ(l.bottomSheet.topRadius, 22);
    EXPECT_TRUE(l.bottomSheet.showDragHandle);
    EXPECT_EQ(l.filledButton.minimumHeight, 48);
    // QMargins takes left, top, right, bottom: 20 at the sides, 14 above and below.
    EXPECT_EQ(l.filledButton.padding, QMargins(20, 14, 20, 14));
    EXPECT_EQ(l.filledButton.textStyle.weight, 600);
    EXPECT_DOUBLE_EQ(l.filledButton.textStyle.size, 15);
    EXPECT_EQ(d.filledButton.foreground.rgba(), 0xFF08101Du);
    EXPECT_EQ(l.outlinedButton.border.color, l.colorScheme.outline);
    EXPECT_EQ(l.iconButton.minimumSize, 44);
    // The light snack bar is dark, with the value of the light onSurface. In dark it is
    // 0xFF17253B, the value of surfaceContainerHigh, with text in the value of the dark onSurface.
    EXPECT_EQ(l.snackBar.background.rgba(), 0xFF0F1B2Du);
    EXPECT_EQ(d.snackBar.background.rgba(), 0xFF17253Bu);
    EXPECT_EQ(d.snackBar.textStyle.color.rgba(), 0xFFE8EEF7u);
    EXPECT_EQ(l.tooltip.background.rgba(), 0xFF0F1B2Du);
    EXPECT_EQ(d.tooltip.textStyle.color.rgba(), 0xFFFFFFFFu);
    EXPECT_EQ(l.switchTheme.trackOn, l.colorScheme.tertiary);
    EXPECT_EQ(l.divider.color, l.colorScheme.outline);
    EXPECT_EQ(l.scaffoldBackground, l.colorScheme.surface);
}

TEST(ThemeHost, ApplySetsPaletteAndStyleSheetAndTells) {
    // Created before the first apply, so that each of the two calls must add exactly one signal.
    QSignalSpy changed(&ui::Theme::instance(), &ui::Theme::changed);
    ui::Theme::apply(AppTheme::dark());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(ui::Theme::of().brightness, ui::Brightness::dark);
    // Window carries the scheme's surface and Base its surfaceContainerLowest, which lets widgets
    // drawn from the palette match the themed ones.
    EXPECT_EQ(QApplication::palette().color(QPalette::Window).rgba(), 0xFF0A1220u);
    EXPECT_EQ(QApplication::palette().color(QPalette::Base).rgba(), 0xFF111C2Eu);
    EXPECT_TRUE(qApp->styleSheet().contains(u"QPushButton[variant=\"filled\"]"));
    // Reads the brightness back from the palette alone, so code that has only a palette at hand
    // gets the same answer as from the theme.
    EXPECT_EQ(ui::brightnessOf(QApplication::palette()), ui::Brightness::dark);
    // Checks the way back from dark and also leaves the process in light for later tests.
    ui::Theme::apply(AppTheme::light());
    EXPECT_EQ(ui::brightnessOf(QApplication::palette()), ui::Brightness::light);
    EXPECT_EQ(changed.count(), 2);
}

}  // namespace
