/*
 * Translates roles and membership states between enum values and their stored text, and builds
 * AppUser values from JSON rows. fromRow sends the role and status texts through the two fromName
 * functions, so an unknown text falls back to a default and only a bad id stops the read.
 */
#include "features/auth/domain/app_user.h"

#include <QJsonValue>

#include <stdexcept>

QString roleName(UserRole role) {
    switch (role) {
    case UserRole::admin: return QStringLiteral("admin");
    case UserRole::foreman: return QStringLiteral("foreman");
    case UserRole::worker: break;
    }
    return QStringLiteral("worker");
}

UserRole roleFromName(const QString& name) {
    if (name == u"admin") return UserRole::admin;
    if (name == u"foreman") return UserRole::foreman;
    return UserRole::worker;
}

bool canManageTeam(UserRole role) { return role == UserRole::admin || role == UserRole::foreman; }

QString statusName(MembershipStatus status) {
    switch (status) {
    case MembershipStatus::pending: return QStringLiteral("pending");
    case MembershipStatus::blocked: return QStringLiteral("blocked");
    case MembershipStatus::active: break;
    }
    return QStringLiteral("active");
}

MembershipStatus statusFromName(const QString& name) {
    if (name == u"pending") return MembershipStatus::pending;
    if (name == u"blocked") return MembershipStatus::blocked;
    return MembershipStatus::active;
}

AppUser AppUser::copyWith(const Patch& patch) const {
    AppUser copy = *this;
    // An empty optional means keep, so a patch can set false explicitly, while an unset field
    // leaves the copied value alone.
    if (patch.isCompanyOwner) copy.isCompanyOwner = *patch.isCompanyOwner;
    if (patch.role) copy.role = *patch.role;
    if (patch.status) copy.status = *patch.status;
    return copy;
}

AppUser AppUser::fromRow(const QJsonObject& row) {
    const QJsonValue id = row.value(u"id");
    // A missing key reads as an undefined value and fails this test just as null or a number does;
    // an empty string passes.
    if (!id.isString()) throw std::invalid_argument("profiles row without an id");
    AppUser user;
    user.id = id.toString();
    user.fullName = row.value(u"full_name").toString();
    user.email = row.value(u"email").toString();
    user.role = roleFromName(row.value(u"role").toString());
    // Compared as a JSON value, so only the boolean true counts: a missing key, null, 1 or the
    // text "true" all give false.
    user.isPlatform = row.value(u"is_platform") == QJsonValue(true);
    user.status = statusFromName(row.value(u"status").toString());
    // Missing or null leaves the optional empty.
    const QJsonValue foreman = row.value(u"foreman_id");
    if (foreman.isString()) user.foremanId = foreman.toString();
    return user;
}
