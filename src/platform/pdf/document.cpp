/*
 * Loads the two fonts of a theme and builds the standard paper formats. loadTheme gets the family
 * name of each file from familyOf, which registers an unknown file with Qt and remembers its
 * family for the whole process. The built-in formats share one helper, and defaultPageFormat picks
 * between them by territory.
 */
#include "pdf/document.h"

#include <QFontDatabase>
#include <QHash>
#include <QMutex>
#include <QPageSize>

namespace pdf {

FontLoadError::FontLoadError(const QString& f)
    : std::runtime_error(("cannot load font " + f).toStdString()), file(f) {}

namespace {

// Each file is registered once per process; later calls get its family.
QString familyOf(const QString& file) {
    static QMutex mutex;
    static QHash<QString, QString> families;
    // The lock spans lookup, registration and insert, so two threads with the same new file cannot
    // both register it. A file that fails is not remembered: the next call tries it again.
    QMutexLocker lock(&mutex);
    if (auto it = families.constFind(file); it != families.constEnd()) return *it;
    const int id = QFontDatabase::addApplicationFont(file);
    const QStringList found = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList{};
    if (found.isEmpty()) throw FontLoadError(file);
    families.insert(file, found.first());
    return found.first();
}

QFont fontOf(const QString& file, QFont::Weight weight) {
    QFont font(familyOf(file));
    font.setWeight(weight);
    font.setStyle(QFont::StyleNormal);
    font.setStyleStrategy(QFont::PreferMatch);
    return font;
}

PageFormat standard(QPageSize::PageSizeId id, const QString& name, double margin) {
    const QSize points = QPageSize(id).sizePoints();
    return {name, QSizeF(points), QMarginsF(margin, margin, margin, margin)};
}

}  // namespace

Theme loadTheme(const QString& regularFile, const QString& boldFile) {
    Theme theme;
    theme.regular = fontOf(regularFile, QFont::Normal);
    theme.bold = fontOf(boldFile, QFont::Bold);
    return theme;
}

PageFormat PageFormat::landscape() const {
    PageFormat out = *this;
    // A square or already wide page stays as it is; name and margins are kept either way.
    if (size.height() > size.width()) out.size = size.transposed();
    return out;
}

// 2 cm / 2.54 * 72 makes margins of about 56.7 points.
PageFormat PageFormat::a4() { return standard(QPageSize::A4, QStringLiteral("A4"), 72.0 * 2 / 2.54); }

PageFormat PageFormat::letter() { return standard(QPageSize::Letter, QStringLiteral("Letter"), 72.0); }

PageFormat defaultPageFormat(const QLocale& locale) {
    switch (locale.territory()) {
    case QLocale::UnitedStates:
    case QLocale::Canada:
    case QLocale::Mexico:
    case QLocale::AnyTerritory:
        return PageFormat::letter();
    default:
        return PageFormat::a4();
    }
}

}  // namespace pdf
