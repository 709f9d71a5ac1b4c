/*
 * Turns a stored row into a ReportSchedule and checks recipient addresses. Reading is strict about
 * types but lenient about ranges: a wrong type in a required column throws, while a number out of
 * range is moved to the nearest allowed one.
 */
#include "features/reports/domain/report_schedule.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

int requiredInt(const QJsonObject& row, const QString& column, int low, int high) {
    const QJsonValue v = row.value(column);
    const double d = v.toDouble();
    if (!v.isDouble() || !std::isfinite(d) || d != std::trunc(d))
        throw std::invalid_argument(("report_schedules." + column + " is not a whole number").toStdString());
    // Clamped as a double before the cast, so a huge number cannot overflow int. A send_day of 31
    // becomes 28.
    return int(std::clamp(d, double(low), double(high)));
}

}  // namespace

ReportSchedule ReportSchedule::fromRow(const QJsonObject& row, bool weeklySupported) {
    ReportSchedule s;
    s.enabled = row.value("enabled"_L1).toBool(false);
    s.sendDay = requiredInt(row, u"send_day"_s, firstDay, lastDay);
    s.sendHour = requiredInt(row, u"send_hour"_s, firstHour, lastHour);
    const QJsonValue recipient = row.value("recipient"_L1);
    if (!recipient.isString()) throw std::invalid_argument("report_schedules.recipient is not text");
    s.recipient = recipient.toString();
    // Without weekly support these fields keep the defaults of the struct.
    if (weeklySupported) {
        s.weeklyEnabled = row.value("weekly_enabled"_L1).toBool(false);
        const QJsonValue day = row.value("weekly_day"_L1);
        s.weeklyDay = day.isNull() || day.isUndefined() ? firstWeekday
                                                        : requiredInt(row, u"weekly_day"_s, firstWeekday, lastWeekday);
        s.toForemen = row.value("to_foremen"_L1).toBool(false);
    }
    return s;
}

bool isRecipientAddress(const QString& text) {
    static const QRegularExpression pattern(uR"(^[^\s@]+@[^\s@]+\.[^\s@]+$)"_s,
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern.match(text.trimmed()).hasMatch();
}
