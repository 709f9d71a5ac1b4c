#pragma once

#include "pdf/document.h"
#include "pdf/render.h"

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

namespace pdf_testing {

// The bundled fonts when the build has them, else DejaVu from the system.
inline pdf::Theme theme() {
    const QString regular = QStringLiteral(":/assets/fonts/Inter-400.ttf");
    const QString bold = QStringLiteral(":/assets/fonts/Inter-700.ttf");
    if (QFile::exists(regular) && QFile::exists(bold)) return pdf::loadTheme(regular, bold);
    return pdf::loadTheme(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"),
                          QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"));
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
