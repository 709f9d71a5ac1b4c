/*
 * Prints what the app's fonts resolve to and asserts nothing: the loaded family names, their
 * styles, the face matched for four weights, and the glyphs for one icon name in both icon styles.
 */
#include "core/theme/app_fonts.h"
#include "ui/icons.h"
#include <gtest/gtest.h>
#include <QFontDatabase>
#include <QTextLayout>
#include <QFontInfo>
#include <QDebug>
TEST(Probe, Fonts) {
    const AppFonts& f = loadAppFonts();
    qDebug() << f.text << f.mono << f.symbols << f.icons << f.complete;
    qDebug() << QFontDatabase::styles(f.text) << QFontDatabase::styles(f.mono);
    for (int w : {400, 500, 600, 700}) { QFont q(f.text); q.setWeight(QFont::Weight(w)); QFontInfo i(q); qDebug() << w << i.family() << i.styleName() << i.weight(); }
    for (auto st : {ui::IconStyle::outlined, ui::IconStyle::filled}) {
        // Shaped as a ligature, the ten letters of "arrow_back" become one glyph.
        QTextLayout layout(QStringLiteral("arrow_back"), ui::iconFont(24, st));
        layout.beginLayout(); layout.createLine(); layout.endLayout();
        auto runs = layout.glyphRuns();
        qDebug() << "glyphs" << (runs.isEmpty() ? -1 : runs.first().glyphIndexes().size()) << runs.first().rawFont().familyName();
    }
}
