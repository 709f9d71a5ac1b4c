#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// Role of an account; stored in text columns as the value's name.
enum class UserRole { admin, foreman, worker };

// Membership of an account; stored in column `status` as the value's name.
enum class MembershipStatus { active, pending, blocked };

QString roleName(UserRole role);
// Exactly "admin" or "foreman"; anything else (other case, empty, null) is a worker.
UserRole roleFromName(const QString& name);
// Admins and foremen manage the team.
bool canManageTeam(UserRole role);

QString statusName(MembershipStatus status);
// Exactly "pending" or "blocked"; anything else is active.
MembershipStatus statusFromName(const QString& name);

// One sign-in account as the rest of the app sees it. Two reads of the same
// row are different values: there is deliberately no equality.
struct AppUser {
    QString id;
    QString fullName;
    QString email;
    UserRole role = UserRole::worker;
    bool isCompanyOwner = false;
    bool isPlatform = false;
    MembershipStatus status = MembershipStatus::active;
    std::optional<QString> foremanId;
    std::optional<QString> foremanDisplayName;

    bool isAdmin() const { return role == UserRole::admin; }
    bool isForeman() const { return role == UserRole::foreman; }
    bool isActive() const { return status == MembershipStatus::active; }
    bool canManageTeam() const { return ::canManageTeam(role); }
    bool canManageRoles() const { return role == UserRole::admin || isCompanyOwner; }

    struct Patch {
        std::optional<bool> isCompanyOwner;
        std::optional<UserRole> role;
        std::optional<MembershipStatus> status;
    };
    AppUser copyWith(const Patch& patch) const;

    // A `profiles` row. `id` is required (throws std::invalid_argument
    // otherwise); ownership is not a column and reads false.
    static AppUser fromRow(const QJsonObject& row);
};
