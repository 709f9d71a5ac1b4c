/*
 * Splits a count of minutes into hours and minutes by integer division, with floorMod keeping
 * remainders from going negative.
 */
#include "core/utils/duration_format.h"

#include "core/l10n/app_l10n.h"

namespace {

// The remainder taken in 0 to divisor - 1, also for negative values.
int floorMod(int value, int divisor) {
    // In C++ the remainder takes the sign of the dividend: -90 % 60 is -30, which the next line
    // turns into 30.
    const int r = value % divisor;
    return r < 0 ? r + divisor : r;
}

}  // namespace

QString formatHoursMinutes(int minutes, const AppL10n& l10n) {
    const QString h = QString::number(minutes / 60);
    const int m = floorMod(minutes, 60);
    QString text = l10n.pick(h + QStringLiteral(" Std."), h + QStringLiteral("h"), h + QStringLiteral(" orë"));
    if (m == 0) return text;
    const QString mm = QString::number(m);
    return text + u' ' + l10n.pick(mm + QStringLiteral(" Min."), mm + QStringLiteral("min"), mm + QStringLiteral(" min"));
}

QString asClockTime(int minutes) {
    // Whole days drop out here: 1500 / 60 is 25, which becomes hour 1.
    const int hours = floorMod(minutes / 60, 24);
    return QStringLiteral("%1:%2")
        .arg(hours, 2, 10, QLatin1Char('0'))
        .arg(floorMod(minutes, 60), 2, 10, QLatin1Char('0'));
}
