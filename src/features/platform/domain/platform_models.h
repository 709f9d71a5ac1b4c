#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// What the administrator's console sees of all firms of the hosted service.
// Immutable values; the hosted repository reads them from the answers of
// its remote procedures (data/platform_json.h), the in-memory one makes
// them from its demo data.

// One firm in the console's firm list.
struct PlatformCompany {
    QString id;
    QString name;
    bool isActive = true;
    std::optional<QDateTime> createdAt;  // local time
    QString industry;
    QString city;
    QString ownerFullName;
    QString ownerEmailAddress;
    qint64 people = 0;    // accounts
    qint64 sites = 0;     // building sites
    qint64 entries = 0;   // site-log rows
    qint64 invoices = 0;

    // Whether the firm passes the console's search: the trimmed, lower-case
    // query is a substring of name, owner e-mail, owner name, city and
    // industry joined by single spaces. An empty query matches every firm.
    bool matches(const QString& query) const;

    bool operator==(const PlatformCompany&) const = default;
};

// One sign-in account seen across all firms. Role and status are the stored
// texts ("admin", "foreman", "worker"; "active", "pending", "blocked"), also
// when a row holds another text.
struct PlatformPerson {
    QString id;
    QString fullName;
    QString email;
    QString role = QStringLiteral("worker");
    QString status = QStringLiteral("active");
    QString firmName;

    // As PlatformCompany::matches over full name, e-mail, firm name, role
    // and status (the stored texts, not the labels shown).
    bool matches(const QString& query) const;

    bool operator==(const PlatformPerson&) const = default;
};

// The figures of the whole service. The default value (all zero) stands in
// while nothing has loaded.
struct PlatformOverview {
    qint64 companies = 0;
    qint64 activeCompanies = 0;
    qint64 people = 0;
    qint64 pendingPeople = 0;
    qint64 entries = 0;
    double invoiced = 0;  // euros

    bool operator==(const PlatformOverview&) const = default;
};

// One person of a firm in its detail, with the minutes booked.
struct PlatformCrewMember {
    QString name;
    QString email;
    QString role = QStringLiteral("worker");
    qint64 minutes = 0;

    bool operator==(const PlatformCrewMember&) const = default;
};

// One building site of a firm in its detail.
struct PlatformSiteLine {
    QString name;
    qint64 year = 0;
    qint64 month = 0;  // 1 to 12
    qint64 entries = 0;
    qint64 minutes = 0;

    bool operator==(const PlatformSiteLine&) const = default;
};

// One firm in depth, for the firm detail dialog. Unlike the firm list, the
// creation time keeps the zone it came with (UTC stays UTC).
struct PlatformCompanyDetail {
    QString id;
    QString name;
    QString city;
    QString industry;
    bool isActive = true;
    std::optional<QDateTime> createdAt;
    QString ownerEmailAddress;
    qint64 people = 0;
    qint64 foremen = 0;
    qint64 sites = 0;
    qint64 entries = 0;
    qint64 invoices = 0;
    qint64 minutes = 0;
    QList<PlatformCrewMember> crew;
    QList<PlatformSiteLine> siteList;

    bool operator==(const PlatformCompanyDetail&) const = default;
};

// The answer of a broadcast.
struct BroadcastResult {
    qint64 sent = 0;
    qint64 recipients = 0;
    std::optional<QString> error;  // the server function's code, or "no_answer"

    bool operator==(const BroadcastResult&) const = default;
};

// How a broadcast travels; the name is what the server function receives.
enum class NoticeChannel { email, push };
QString channelName(NoticeChannel channel);

// Whom a broadcast reaches; `segment` is what the server function receives.
enum class Audience { everyone, owners, workers, pending };
QString segment(Audience audience);
