/*
 * Turns a design into JSON and back, and makes changed copies of it. Reading starts from a default
 * design and overwrites just the entries that pass their checks, so a damaged or partial object
 * still gives a usable result. Copying applies a patch without such checks.
 */
#include "features/print/domain/document_design.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace {

// A JSON number truncated to a 64-bit integer, clamped to its range.
qint64 truncatedInteger(double value) {
    // The bounds are tested before the cast because casting a double outside the 64-bit range is
    // undefined. The negated test also catches NaN, which gives the minimum. 1e19 gives the
    // maximum, and -2.7 gives -2.
    const double t = std::trunc(value);
    constexpr double upper = 9223372036854775807.0;  // 2^63 as a double
    if (!(t > -upper)) return std::numeric_limits<qint64>::min();
    if (t >= upper) return std::numeric_limits<qint64>::max();
    return static_cast<qint64>(t);
}

}  // namespace

const DocumentDesign& DocumentDesign::defaults() {
    static const DocumentDesign design;
    return design;
}

DocumentDesign DocumentDesign::fromJson(const QJsonValue& value) {
    if (!value.isObject()) return defaults();
    const QJsonObject map = value.toObject();
    DocumentDesign design;

    const QJsonValue layout = map.value("layout"_L1);
    if (layout.isString()) {
        const QString name = layout.toString();
        if (name == "classic"_L1 || name == "band"_L1 || name == "minimal"_L1) design.layout = name;
    }
    // Numbers are doubles in JSON: 4280571098 must not pass through a 32-bit int.
    if (const QJsonValue accent = map.value("accent"_L1); accent.isDouble())
        design.accent = truncatedInteger(accent.toDouble());
    if (const QJsonValue size = map.value("logoSize"_L1); size.isDouble())
        design.logoSize = std::clamp(size.toDouble(), minLogoSize, maxLogoSize);
    // Compared with false itself, so a missing entry, 0 or the text "false" leaves the switch on.
    design.showLogo = map.value("showLogo"_L1) != QJsonValue(false);
    design.showSender = map.value("showSender"_L1) != QJsonValue(false);
    return design;
}

QJsonObject DocumentDesign::toJson() const {
    return QJsonObject{
        {u"layout"_s, layout},
        {u"accent"_s, accent},
        {u"logoSize"_s, logoSize},
        {u"showLogo"_s, showLogo},
        {u"showSender"_s, showSender},
    };
}

DocumentDesign DocumentDesign::copyWith(const Patch& p) const {
    DocumentDesign copy = *this;
    // Each test asks whether the patch holds a value, not what it is: a showLogo holding false
    // still switches the logo off.
    if (p.accent) copy.accent = *p.accent;
    if (p.layout) copy.layout = *p.layout;
    if (p.logoSize) copy.logoSize = *p.logoSize;
    if (p.showLogo) copy.showLogo = *p.showLogo;
    if (p.showSender) copy.showSender = *p.showSender;
    return copy;
}

// The unsigned casts drop the upper 32 bits, so -1 becomes 0xFFFFFFFF, opaque white.
QColor DocumentDesign::accentColor() const { return QColor::fromRgba(static_cast<QRgb>(static_cast<quint64>(accent))); }
