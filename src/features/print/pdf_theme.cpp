/*
 * Loads the PDF fonts once and shares the resulting theme under a mutex.
 */
#include "features/print/pdf_theme.h"

#include <QMutex>

#include <optional>

// Stands outside any namespace because Q_INIT_RESOURCE cannot be used inside one.
static void initFontResources() { Q_INIT_RESOURCE(fonts); }

const pdf::Theme& pdfTheme() {
    static QMutex mutex;
    static std::optional<pdf::Theme> theme;
    QMutexLocker lock(&mutex);
    if (!theme) {
        initFontResources();
        pdf::Theme loaded = pdf::loadTheme(QStringLiteral(":/assets/fonts/Inter-400.ttf"),
                                           QStringLiteral(":/assets/fonts/Inter-700.ttf"));
        loaded.size = 12;
        loaded.color = Qt::black;
        // Stored last, so a throwing load leaves the theme empty.
        theme = std::move(loaded);
    }
    return *theme;
}
