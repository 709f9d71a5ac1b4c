#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// A person who works on the firm's sites, with or without a sign-in account.
// Employees are the same employee when their ids are equal.
struct Employee {
    QString id;
    QString name;
    QString email;  // empty: none
    bool isActive = true;
    bool hasAccount = false;

    bool operator==(const Employee& other) const { return id == other.id; }

    struct Patch {
        std::optional<QString> name;
        std::optional<QString> email;
        std::optional<bool> isActive;
        std::optional<bool> hasAccount;
    };
    // The id never changes.
    Employee copyWith(const Patch& patch) const;

    // An `employees` row: a null e-mail reads empty, a null `is_active` true;
    // a linked `user_id` means the employee has an account.
    static Employee fromRow(const QJsonObject& row);
};
