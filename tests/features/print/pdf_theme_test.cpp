/*
 * Checks the font theme and the wording that the PDF previews use. The first test compares the
 * theme by address and then writes a real document with it, so the font names are read back from
 * the finished PDF and not just from the theme. The second runs a live preview for each language
 * and gathers the visible texts of its buttons and labels into one ordered list, so an extra text
 * fails it as surely as a missing one.
 */
#include "features/print/pdf_preview_texts.h"
#include "features/print/pdf_theme.h"
#include "pdf/render.h"
#include "support/pdf_reader.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

using namespace Qt::StringLiterals;
using testing_support::PdfReader;

TEST(PdfTheme, LoadsTheBundledInterOnce) {
    const pdf::Theme& theme = pdfTheme();
    EXPECT_EQ(&theme, &pdfTheme()) << "every later call returns the same theme";
    EXPECT_EQ(theme.regular.family(), u"Inter"_s);
    EXPECT_EQ(theme.bold.family(), u"Inter"_s);
    EXPECT_EQ(theme.regular.weight(), QFont::Normal);
    EXPECT_EQ(theme.bold.weight(), QFont::Bold);
    EXPECT_EQ(theme.size, 12);
    EXPECT_EQ(theme.color, QColor(Qt::black));

    pdf::Document d;
    d.theme = theme;
    d.pageSize = {595, 842};
    d.margins = {40, 40, 40, 40};
    // One regular and one bold text, so that both faces have to turn up in the PDF's font list.
    d.body = {pdf::text(u"Përshkrimi i punës"_s), pdf::text(u"Gesamt"_s, {.bold = true})};
    PdfReader pdf(pdf::writePdf(d));
    const QString fonts = pdf.fonts().join(u'\n');
    EXPECT_TRUE(fonts.contains(u"Inter-Regular"_s)) << fonts.toStdString();
    EXPECT_TRUE(fonts.contains(u"Inter-Bold"_s)) << fonts.toStdString();
    EXPECT_FALSE(fonts.contains(u"DejaVu"_s)) << "Albanian and German letters are all in Inter";
    EXPECT_TRUE(pdf.flatText(0).contains(u"Përshkrimiipunës"_s));
}

TEST(PdfPreviewTexts, ComeInTheAppsLanguagesAndNoBuiltInTextShows) {
    const struct {
        AppL10n l10n;
        QStringList expected;
    } cases[] = {
        {AppL10nDe(), {u"Drucken"_s, u"Teilen"_s}},
        {AppL10nEn(), {u"Print"_s, u"Share"_s}},
        {AppL10nSq(), {u"Printo"_s, u"Shpërndaj"_s}},
    };
    for (const auto& c : cases) {
        const pdf::PreviewTexts texts = pdfPreviewTexts(c.l10n);
        pdf::PdfPreview preview(
            [](const pdf::PageFormat& f) {
                pdf::Document d;
                d.theme = pdfTheme();
                d.pageSize = f.size;
                d.margins = f.margins;
                d.body = {pdf::text(u"x"_s)};
                return d;
            },
            {.fileName = u"a.pdf"_s}, texts);
        preview.show();
        // A timeout here ends the whole test, so the languages after it are not tried.
        ASSERT_TRUE(QTest::qWaitFor([&] { return preview.state() == pdf::PdfPreview::State::ready; }, 10000));
        QStringList shown;
        // Buttons are gathered before labels and the comparison keeps that order: a visible label
        // with text would land behind the two buttons and break the equality.
        for (auto* b : preview.findChildren<QAbstractButton*>())
            if (b->isVisible()) shown << b->text();
        for (auto* l : preview.findChildren<QLabel*>())
            if (l->isVisible() && !l->text().isEmpty()) shown << l->text();
        EXPECT_EQ(shown, c.expected) << c.l10n.localeName().toStdString();
    }
    const pdf::PreviewTexts sq = pdfPreviewTexts(AppL10nSq());
    EXPECT_EQ(sq.error, u"Diçka shkoi keq"_s);
    EXPECT_EQ(sq.save.cancel, u"Anulo"_s);
    EXPECT_EQ(sq.save.save, u"Ruaj"_s);
}
