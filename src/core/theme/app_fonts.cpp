#include "core/theme/app_fonts.h"

#include "log/developer_log.h"
#include "ui/icons.h"

#include <QFontDatabase>
#include <QResource>
#include <QStringList>

// Resources of a static library are registered by hand.
static void initFontResources() { Q_INIT_RESOURCE(fonts); }

namespace {

// The font's bytes where the resources hold them (in the program's image),
// empty when they are stored compressed. Registered from these, the font is
// neither copied nor read as a file: the start-up's eight fonts register in a
// fraction of the time and with 4 MB less memory.
QByteArray resourceBytes(const QString& path) {
    const QResource resource(path);
    if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression) return {};
    return QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()), qsizetype(resource.size()));
}

QString addFont(const QString& file, const QString& fallback, bool& complete) {
    const QString path = QStringLiteral(":/assets/fonts/") + file;
    const QByteArray bytes = resourceBytes(path);
    const int id = bytes.isEmpty() ? QFontDatabase::addApplicationFont(path)
                                   : QFontDatabase::addApplicationFontFromData(bytes);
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
