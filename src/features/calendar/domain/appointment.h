#pragma once

#include <QDate>
#include <QJsonObject>
#include <QString>

#include <optional>

// A day in the firm's calendar, with an optional time, what needs doing and
// optionally the site and customer it concerns.
struct Appointment {
    QString id;
    QDate day;
    QString timeOfDay;  // "HH:MM", or "" for no time
    QString title;
    QString note;
    std::optional<QString> siteId;
    QString siteName;  // read only: the joined site's name, "" when none
    std::optional<QString> customerId;
    QString customerName;  // read only: the joined customer's display name, "" when none

    // Reads an `appointments` row with the embedded `sites(name)` and
    // `customers(display_name)`. Throws rows::RowFormatError without an id or
    // a valid day.
    static Appointment fromRow(const QJsonObject& row);
    // The stored row: texts trimmed, the joined names left out.
    QJsonObject toRow() const;
};
