#pragma once

#include <QJsonObject>
#include <QString>

// The firm's e-mailed report schedule: a monthly mail for the previous month
// on a day and hour, and optionally a weekly one for the past week. Composing
// and sending the mails is the hosted service's work; the app only edits it.
struct ReportSchedule {
    static constexpr int firstDay = 1, lastDay = 28;
    static constexpr int firstHour = 0, lastHour = 23;
    static constexpr int firstWeekday = 1, lastWeekday = 7;  // Monday .. Sunday

    bool enabled = false;
    int sendDay = 1;
    int sendHour = 8;
    QString recipient;
    bool weeklyEnabled = false;
    int weeklyDay = 1;
    bool toForemen = false;

    bool operator==(const ReportSchedule&) const = default;

    // Whether any mail would go out, so a recipient is needed.
    bool sends(bool weeklySupported) const { return enabled || (weeklySupported && weeklyEnabled); }

    // A `report_schedules` row. `send_day`, `send_hour` and `recipient` are
    // required (std::invalid_argument when missing or not of their type); the
    // weekly columns are read only when `weeklySupported`, a null weekday
    // reading as Monday. Day, hour and weekday outside the offered choices
    // read as the nearest choice.
    static ReportSchedule fromRow(const QJsonObject& row, bool weeklySupported);
};

// A recipient address: no spaces or at signs around one at sign, and a dot
// in the part after it. The text is trimmed first.
bool isRecipientAddress(const QString& text);
