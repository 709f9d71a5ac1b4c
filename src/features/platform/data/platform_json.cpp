/*
 * Turns the JSON answers of the remote procedures into the console's value types. The list readers
 * `company` and `person` go through `requireRow`, which throws on a malformed row, while
 * `overview`, `companyDetail` and `broadcastResult` turn an answer that is no object into zeros,
 * none or an error code. Below that level `text`, `active`, `count` and `money` replace a field of
 * the wrong kind with a default instead of failing. The functions share no state, so the order of
 * calls does not matter.
 */
#include "features/platform/data/platform_json.h"

#include "core/data/row_fields.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace platform_json {

namespace {

// An empty JSON string is still text and is kept: a role of "" stays empty and does not become
// "worker".
QString text(const QJsonObject& row, QLatin1StringView key, const QString& fallback = {}) {
    const QJsonValue v = row.value(key);
    return v.isString() ? v.toString() : fallback;
}

// Only the JSON value false makes a firm inactive.
bool active(const QJsonObject& row) {
    // A missing key gives an undefined value, which is no bool, so the firm reads as active; so do
    // null, 0 and the text "false".
    const QJsonValue v = row.value("is_active"_L1);
    return !(v.isBool() && !v.toBool());
}

// `what` only prefixes the error message. After this check callers may read "id" without a
// fallback; an empty id passes.
QJsonObject requireRow(const QJsonValue& row, const char* what) {
    if (!row.isObject()) throw rows::RowFormatError(std::string(what) + ": a row is not an object");
    const QJsonObject object = row.toObject();
    if (!object.value("id"_L1).isString()) throw rows::RowFormatError(std::string(what) + ": a row has no text id");
    return object;
}

// Stops at the end of the text after an optional sign, so "", "+" and "-" are refused. Size is not
// judged here; `count` leaves overflow to toLongLong.
bool isDecimalInteger(const QString& s) {
    int i = 0;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) ++i;
    if (i == s.size()) return false;
    for (; i < s.size(); ++i)
        if (s[i] < u'0' || s[i] > u'9') return false;
    return true;
}

}  // namespace

qint64 count(const QJsonValue& value) {
    if (value.isDouble()) {
        // Cuts towards zero: 2.9 gives 2 and -2.9 gives -2.
        const double whole = std::trunc(value.toDouble());
        // 2^63 itself is out of range; every double below it fits.
        constexpr double limit = 9223372036854775808.0;
        // Must come before the cast, since converting a double outside the target's range is
        // undefined behaviour. The lower bound is inclusive because -2^63 itself fits. NaN passes
        // both comparisons and is caught by isfinite alone.
        if (!std::isfinite(whole) || whole >= limit || whole < -limit) return 0;
        return static_cast<qint64>(whole);
    }
    if (value.isString()) {
        const QString s = value.toString();
        // Stricter than the number branch: the number 12.0 gives 12, but the texts "12.0", " 12"
        // and "1e3" give 0.
        if (!isDecimalInteger(s)) return 0;
        bool ok = false;
        // A text of digits can still be too large: "9223372036854775808" is one above the maximum,
        // so `ok` is false and the result is 0.
        const qint64 n = s.toLongLong(&ok, 10);
        return ok ? n : 0;
    }
    return 0;
}

// Unlike `count`, this trims a text and accepts a fraction: " 12.50 " gives 12.5. The decimal sign
// must be a point, so "12,50" gives 0.
double money(const QJsonValue& value) {
    double v = 0;
    if (value.isDouble()) {
        v = value.toDouble();
    } else if (value.isString()) {
        bool ok = false;
        v = value.toString().trimmed().toDouble(&ok);
        if (!ok) return 0;
    }
    return std::isfinite(v) ? v : 0;
}

PlatformCompany company(const QJsonValue& value) {
    const QJsonObject row = requireRow(value, "platform_companies");
    std::optional<QDateTime> created;
    const QJsonValue stamp = row.value("created_at"_L1);
    // A stamp that is missing, not text or not parsable leaves `created` empty; the row is still
    // accepted. The conversion to local time is done here but not in `companyDetail`.
    if (stamp.isString())
        if (auto parsed = rows::parseTimestamp(stamp.toString())) created = parsed->toLocalTime();
    // Designated initializers must follow the declaration order of the struct, so reordering its
    // fields means reordering them here too.
    return {.id = row.value("id"_L1).toString(),
            .name = text(row, "name"_L1),
            .isActive = active(row),
            .createdAt = created,
            .industry = text(row, "industry"_L1),
            .city = text(row, "city"_L1),
            .ownerFullName = text(row, "owner_name"_L1),
            .ownerEmailAddress = text(row, "owner_email"_L1),
            .people = count(row.value("people"_L1)),
            .sites = count(row.value("sites"_L1)),
            .entries = count(row.value("entries"_L1)),
            .invoices = count(row.value("invoices"_L1))};
}

// Only missing or non-text roles and statuses take the defaults; an unknown text passes through
// unchanged.
PlatformPerson person(const QJsonValue& value) {
    const QJsonObject row = requireRow(value, "platform_people");
    return {.id = row.value("id"_L1).toString(),
            .fullName = text(row, "full_name"_L1),
            .email = text(row, "email"_L1),
            .role = text(row, "role"_L1, u"worker"_s),
            .status = text(row, "status"_L1, u"active"_s),
            .firmName = text(row, "company_name"_L1)};
}

PlatformOverview overview(const QJsonValue& answer) {
    if (!answer.isObject()) return {};
    const QJsonObject o = answer.toObject();
    return {.companies = count(o.value("companies"_L1)),
            .activeCompanies = count(o.value("active_companies"_L1)),
            .people = count(o.value("people"_L1)),
            .pendingPeople = count(o.value("pending_people"_L1)),
            .entries = count(o.value("entries"_L1)),
            .invoiced = money(o.value("invoiced"_L1))};
}

// Looser than `company`: an empty object still gives a detail, with `askedId` as its id, zeros and
// an active firm.
std::optional<PlatformCompanyDetail> companyDetail(const QJsonValue& answer, const QString& askedId) {
    if (!answer.isObject()) return std::nullopt;
    const QJsonObject o = answer.toObject();
    PlatformCompanyDetail d{.id = text(o, "id"_L1, askedId),
                            .name = text(o, "name"_L1),
                            .city = text(o, "city"_L1),
                            .industry = text(o, "industry"_L1),
                            .isActive = active(o),
                            // The zone it came with: a stamp in UTC stays in UTC.
                            .createdAt = rows::parseTimestamp(o.value("created_at"_L1)),
                            .ownerEmailAddress = text(o, "owner_email"_L1),
                            .people = count(o.value("people"_L1)),
                            .foremen = count(o.value("foremen"_L1)),
                            .sites = count(o.value("sites"_L1)),
                            .entries = count(o.value("entries"_L1)),
                            .invoices = count(o.value("invoices"_L1)),
                            .minutes = count(o.value("minutes"_L1))};
    // A "crew" that is no array reads as empty. An element that is no object reads as an empty
    // object, so it still adds a member with no name, role "worker" and 0 minutes.
    for (const QJsonValue& v : o.value("crew"_L1).toArray()) {
        const QJsonObject m = v.toObject();
        d.crew.append({.name = text(m, "name"_L1),
                       .email = text(m, "email"_L1),
                       .role = text(m, "role"_L1, u"worker"_s),
                       .minutes = count(m.value("minutes"_L1))});
    }
    // Same leniency as for the crew; a missing month becomes 0, which is no calendar month.
    for (const QJsonValue& v : o.value("site_list"_L1).toArray()) {
        const QJsonObject s = v.toObject();
        d.siteList.append({.name = text(s, "name"_L1),
                           .year = count(s.value("year"_L1)),
                           .month = count(s.value("month"_L1)),
                           .entries = count(s.value("entries"_L1)),
                           .minutes = count(s.value("minutes"_L1))});
    }
    return d;
}

BroadcastResult broadcastResult(const QJsonValue& answer) {
    if (!answer.isObject()) return {.error = u"no_answer"_s};
    const QJsonObject o = answer.toObject();
    // Missing and null both mean success. Any text, even an empty one, sets `error`, and callers
    // test whether it is set, not what it holds.
    const QJsonValue error = o.value("error"_L1);
    if (!error.isNull() && !error.isUndefined() && !error.isString())
        throw rows::RowFormatError("admin-broadcast: error is not text");
    return {.sent = count(o.value("sent"_L1)),
            .recipients = count(o.value("recipients"_L1)),
            .error = error.isString() ? std::optional(error.toString()) : std::nullopt};
}

}  // namespace platform_json
