/*
 * Holds the console's text search and the texts that stand for channels and audiences in a
 * broadcast request.
 */
#include "features/platform/domain/platform_models.h"

#include <QStringList>

namespace {

// Joining lets a query run across neighbouring fields: city "Ulm" and industry "Holzbau" match
// "ulm holz". A blank query matches before any field is read.
bool joinedContains(const QStringList& fields, const QString& query) {
    const QString wanted = query.trimmed().toLower();
    if (wanted.isEmpty()) return true;
    return fields.join(QLatin1Char(' ')).toLower().contains(wanted);
}

}  // namespace

bool PlatformCompany::matches(const QString& query) const {
    return joinedContains({name, ownerEmailAddress, ownerFullName, city, industry}, query);
}

bool PlatformPerson::matches(const QString& query) const {
    return joinedContains({fullName, email, firmName, role, status}, query);
}

QString channelName(NoticeChannel channel) {
    switch (channel) {
    case NoticeChannel::email: return QStringLiteral("email");
    case NoticeChannel::push: return QStringLiteral("push");
    }
    // Reached only by a value outside the enumerators.
    return {};
}

QString segment(Audience audience) {
    switch (audience) {
    case Audience::everyone: return QStringLiteral("everyone");
    case Audience::owners: return QStringLiteral("owners");
    case Audience::workers: return QStringLiteral("workers");
    case Audience::pending: return QStringLiteral("pending");
    }
    return {};
}
