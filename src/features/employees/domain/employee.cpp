/*
 * Makes changed copies of an employee and builds employees from JSON rows, filling in defaults for
 * absent values.
 */
#include "features/employees/domain/employee.h"

#include <QJsonValue>

Employee Employee::copyWith(const Patch& patch) const {
    Employee e = *this;
    if (patch.name) e.name = *patch.name;
    // An unset field keeps its value, but an empty string is a set one: a patch with an empty
    // e-mail removes the e-mail.
    if (patch.email) e.email = *patch.email;
    if (patch.isActive) e.isActive = *patch.isActive;
    if (patch.hasAccount) e.hasAccount = *patch.hasAccount;
    return e;
}

Employee Employee::fromRow(const QJsonObject& row) {
    const QJsonValue active = row.value(u"is_active");
    const QJsonValue user = row.value(u"user_id");
    return Employee{
        .id = row.value(u"id").toString(),
        .name = row.value(u"full_name").toString(),
        .email = row.value(u"email").toString(),
        .isActive = active.isBool() ? active.toBool() : true,
        .hasAccount = !user.isNull() && !user.isUndefined(),
    };
}
