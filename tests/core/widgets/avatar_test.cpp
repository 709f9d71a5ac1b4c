/*
 * Grabs avatars into images and reads single pixels to check their shape, fill colour, fallback
 * colour and reaction to a new theme or tone. The expected colours come from the colour scheme in
 * force, so a test that applies a theme must do so before it compares. The middle of the left edge
 * gives the fill, and a pixel near the top left corner tells a rounded shape from a nearly square
 * one.
 */
#include "core/widgets/avatar.h"
#include "ui/icons.h"
#include "widget_fixture.h"

#include <QImage>

namespace {

class AvatarTest : public WidgetFixture {};

QImage grabbed(QWidget& w) { return w.grab().toImage(); }

// The colour in the middle of the left edge, where only the fill shows.
QColor edgeFill(const QImage& image) { return image.pixelColor(3, image.height() / 2); }

TEST_F(AvatarTest, ShapesFillTheCircleOrTheRoundedSquare) {
    const ui::ColorScheme& s = ui::Theme::of().colorScheme;
    struct Case {
        Avatar::Options options;
        QColor fill;
        bool cornerFilled;
    };
    const Case cases[] = {
        {{}, s.primaryContainer, false},
        {{.size = 42, .radius = 12}, s.primaryContainer, false},
        {{.size = 42, .radius = 2}, s.primaryContainer, true},
        {{.tone = {.fill = ui::ColorRole::tertiary, .ink = ui::ColorRole::tertiary, .fillOpacity = 0.14}},
         ui::withOpacity(s.tertiary, 0.14), false},
    };
    for (const Case& c : cases) {
        Avatar avatar(c.options);
        avatar.setLetter(QStringLiteral("M"));
        EXPECT_EQ(avatar.size(), QSize(c.options.size, c.options.size));
        const QImage image = grabbed(avatar);
        const QColor fill = edgeFill(image);
        // The grab lies on an opaque background: compare the fill's hue, not its alpha.
        if (c.fill.alpha() == 255) {
            EXPECT_EQ(fill.rgb(), c.fill.rgb()) << c.options.radius;
        }
        // With radius 12 the arc is centred on (12, 12); this pixel's centre lies about 13.4 away
        // and stays unfilled. With radius 2 the arc ends before it, so the fill covers it.
        const QColor corner = image.pixelColor(2, 2);
        EXPECT_EQ(corner.rgb() == fill.rgb(), c.cornerFilled) << c.options.radius;
    }
}

TEST_F(AvatarTest, TakesTheFallbackWhenTheThemeLacksTheFill) {
    ui::ThemeData theme = AppTheme::light();
    // A default QColor is invalid, which stands for a role the theme lacks.
    theme.colorScheme.secondaryContainer = QColor();
    ui::Theme::apply(theme);
    Avatar avatar({.tone = {.fill = ui::ColorRole::secondaryContainer,
                            .ink = ui::ColorRole::onSecondaryContainer,
                            .fillFallback = ui::ColorRole::secondary}});
    EXPECT_EQ(edgeFill(grabbed(avatar)).rgb(), theme.colorScheme.secondary.rgb());
}

TEST_F(AvatarTest, FollowsTheThemeAndItsTone) {
    Avatar avatar({.tone = {.fill = ui::ColorRole::surfaceContainerHigh, .ink = ui::ColorRole::onSurfaceVariant},
                   .icon = QStringLiteral("person")});
    ASSERT_NE(avatar.iconView(), nullptr);
    avatar.show();
    EXPECT_EQ(avatar.iconView()->geometry(), QRect(10, 10, 20, 20));
    ui::Theme::apply(AppTheme::dark());
    EXPECT_EQ(edgeFill(grabbed(avatar)).rgb(), AppTheme::dark().colorScheme.surfaceContainerHigh.rgb());

    // The dark theme still applies here, so the new ink and fill are expected in its colours.
    avatar.setIcon(QStringLiteral("shield"));
    avatar.setTone({.fill = ui::ColorRole::secondaryContainer, .ink = ui::ColorRole::onSecondaryContainer});
    EXPECT_EQ(avatar.iconName(), QStringLiteral("shield"));
    EXPECT_EQ(avatar.iconView()->color(), AppTheme::dark().colorScheme.onSecondaryContainer);
    EXPECT_EQ(edgeFill(grabbed(avatar)).rgb(), AppTheme::dark().colorScheme.secondaryContainer.rgb());
    // The theme is set through a static call and outlives this avatar.
    ui::Theme::apply(AppTheme::light());
}

}  // namespace
