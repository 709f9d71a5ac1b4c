/*
 * Converts a site between its struct and its stored row, and makes changed copies of it. The name
 * is trimmed on the way out only; reading takes it as stored.
 */
#include "features/sites/domain/site.h"

#include "core/data/row_fields.h"

using namespace Qt::Literals::StringLiterals;

Site Site::copyWith(const Patch& patch) const {
    Site copy = *this;
    // An unset name keeps the old one, whereas an empty string counts as a new name.
    if (patch.name) copy.name = *patch.name;
    return copy;
}

Site Site::fromRow(const QJsonObject& row) {
    return Site{
        .id = rows::requireString(row, "id"_L1),
        .name = rows::requireString(row, "name"_L1),
        .year = rows::requireInt(row, "year"_L1),
        .month = rows::requireInt(row, "month"_L1),
    };
}

QJsonObject Site::toRow(const std::optional<QString>& createdBy) const {
    return QJsonObject{
        {u"id"_s, id},
        {u"name"_s, name.trimmed()},
        {u"year"_s, year},
        {u"month"_s, month},
        {u"created_by"_s, rows::nullable(createdBy)},
    };
}
