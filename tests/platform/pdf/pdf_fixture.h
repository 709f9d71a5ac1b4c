#pragma once

#include "pdf/document.h"
#include "pdf/render.h"

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

// Outside any namespace, as Q_INIT_RESOURCE requires.
inline void initBundledFonts() { Q_INIT_RESOURCE(fonts); }

namespace pdf_testing {

// The app's bundled fonts.
inline pdf::Theme theme() {
    initBundledFonts();
    return pdf::loadTheme(QStringLiteral(":/assets/fonts/Inter-400.ttf"),
                          QStringLiteral(":/assets/fonts/Inter-700.ttf"));
}

// A document on a page of `size` with `margin` all round.
inline pdf::Document document(std::vector<pdf::Block> body, QSizeF size = {595, 842}, double margin = 40) {
    pdf::Document d;
    d.title = QStringLiteral("Test");
    d.pageSize = size;
    d.margins = QMarginsF(margin, margin, margin, margin);
    d.theme = theme();
    d.body = std::move(body);
    return d;
}

}  // namespace pdf_testing
