#include "format/shortest_number.h"

#include <QLocale>

#include <clocale>
#include <cmath>
#include <cstdlib>

namespace format {
namespace {

// Reads Qt's scientific text ("1.85e+01", "3e-07") into digits and exponent.
ShortestDigits fromScientific(const QString& text) {
    ShortestDigits out;
    const qsizetype e = text.indexOf(u'e');
    for (qsizetype i = 0; i < e; ++i)
        if (text[i].isDigit()) out.digits.append(char(text[i].unicode()));
    out.exponent = text.mid(e + 1).toInt();
    while (out.digits.size() > 1 && out.digits.endsWith('0')) out.digits.chop(1);
    return out;
}

QString textOf(bool negative, const ShortestDigits& d) {
    const QString sign = negative ? QStringLiteral("-") : QString();
    const QString digits = QString::fromLatin1(d.digits);

    QString scientific = digits.left(1);
    if (digits.size() > 1) scientific += u'.' + digits.mid(1);
    const int magnitude = std::abs(d.exponent);
    scientific += (d.exponent < 0 ? QStringLiteral("e-") : QStringLiteral("e+")) +
                  (magnitude < 10 ? QStringLiteral("0") : QString()) + QString::number(magnitude);

    QString fixed;
    if (d.exponent < 0)
        fixed = QStringLiteral("0.") + QString(-d.exponent - 1, u'0') + digits;
    else if (digits.size() <= d.exponent + 1)
        fixed = digits + QString(d.exponent + 1 - digits.size(), u'0');
    else
        fixed = digits.left(d.exponent + 1) + u'.' + digits.mid(d.exponent + 1);

    return sign + (scientific.size() < fixed.size() ? scientific : fixed);
}

// strtof reads straight to the nearest float (reading a double first can round twice); it follows
// the C locale of the process, which Qt sets from the environment, so the point is the locale's.
float readFloat(QByteArray text) {
    const char* point = std::localeconv()->decimal_point;
    if (point && *point && *point != '.') text.replace(".", point);
    return std::strtof(text.constData(), nullptr);
}

template <typename Number>
QString nonFinite(Number value) {
    if (std::isnan(value)) return std::signbit(value) ? QStringLiteral("-nan") : QStringLiteral("nan");
    return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
}

}  // namespace

ShortestDigits shortestDigits(double value) {
    if (value == 0) return {"0", 0};
    return fromScientific(QString::number(std::fabs(value), 'e', QLocale::FloatingPointShortest));
}

ShortestDigits shortestDigits(float value) {
    if (value == 0) return {"0", 0};
    const double magnitude = std::fabs(static_cast<double>(value));
    // Nine significant digits always read back as the same float; the first
    // precision that does is the shortest, correctly rounded.
    for (int precision = 0; precision < 9; ++precision) {
        const QString text = QString::number(magnitude, 'e', precision);
        if (readFloat(text.toLatin1()) == std::fabs(value)) return fromScientific(text);
    }
    return fromScientific(QString::number(magnitude, 'e', 8));
}

QString shortestText(double value) {
    if (!std::isfinite(value)) return nonFinite(value);
    return textOf(std::signbit(value), shortestDigits(value));
}

QString shortestText(float value) {
    if (!std::isfinite(value)) return nonFinite(value);
    return textOf(std::signbit(value), shortestDigits(value));
}

}  // namespace format
