#include "core/theme/app_fonts.h"

#include "log/developer_log.h"
#include "ui/icons.h"

#include <QFontDatabase>
#include <QStringList>

// Resources of a static library are registered by hand.
static void initFontResources() { Q_INIT_RESOURCE(fonts); }

namespace {

QString addFont(const QString& file, const QString& fallback, bool& complete) {
    const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/assets/fonts/") + file);
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
        complete = false;
        devlog::write(QStringLiteral("font not loaded: ") + file, QStringLiteral("theme"));
        return fallback;
    }
    return families.first();
}

AppFonts load() {
    initFontResources();
    AppFonts fonts;
    bool complete = true;
    fonts.text = addFont(QStringLiteral("Inter-400.ttf"), QStringLiteral("Inter"), complete);
    for (const char* file : {"Inter-500.ttf", "Inter-600.ttf", "Inter-700.ttf"})
        addFont(QString::fromLatin1(file), fonts.text, complete);
    fonts.mono = addFont(QStringLiteral("JetBrainsMono-Regular.ttf"), QStringLiteral("JetBrains Mono"), complete);
    addFont(QStringLiteral("JetBrainsMono-SemiBold.ttf"), fonts.mono, complete);
    fonts.symbols = addFont(QStringLiteral("MaterialSymbolsOutlined-Regular.ttf"),
                            QStringLiteral("Material Symbols Outlined"), complete);
    fonts.icons = addFont(QStringLiteral("MaterialIcons-Regular.ttf"), QStringLiteral("Material Icons"), complete);
    fonts.complete = complete;
    ui::setIconFamilies(fonts.symbols, fonts.icons);
    return fonts;
}

}  // namespace

const AppFonts& loadAppFonts() {
    static const AppFonts fonts = load();
    return fonts;
}
