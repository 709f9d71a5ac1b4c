#pragma once

#include <QString>

class AppL10n;

// A duration in whole hours and the remaining minutes: "8 Std. 30 Min.",
// "8h 30min", "8 orë 30 min"; the minutes are left out when they are 0
// ("8 Std.", "0h"). Hours round toward zero, the minutes part is 0 to 59.
QString formatHoursMinutes(int minutes, const AppL10n& l10n);

// Minutes since midnight as a 24-hour clock time: 450 -> "07:30",
// 1440 -> "00:00", 1500 -> "01:00".
QString asClockTime(int minutes);
