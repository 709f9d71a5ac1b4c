/*
 * Converts custom columns to and from their stored rows and makes changed copies of them. The type
 * is stored by name, and the two name functions must stay each other's inverse for a column to
 * survive a save and a read.
 */
#include "features/columns/domain/custom_column.h"

#include "core/data/row_fields.h"

using namespace Qt::Literals::StringLiterals;

QString customColumnTypeName(CustomColumnType type) {
    switch (type) {
    case CustomColumnType::number:
        return u"number"_s;
    case CustomColumnType::text:
        break;
    }
    // The text case leaves the switch and shares this return.
    return u"text"_s;
}

CustomColumnType customColumnTypeFromName(const QString& name) {
    return name == "number"_L1 ? CustomColumnType::number : CustomColumnType::text;
}

CustomColumn CustomColumn::copyWith(const Patch& patch) const {
    CustomColumn copy = *this;
    // An unset optional leaves its field as it is. The id cannot be patched, so the copy still
    // equals the original.
    if (patch.label) copy.label = *patch.label;
    if (patch.sortIndex) copy.sortIndex = *patch.sortIndex;
    if (patch.type) copy.type = *patch.type;
    return copy;
}

CustomColumn CustomColumn::fromRow(const QJsonObject& row) {
    return CustomColumn{
        .id = rows::requireString(row, "id"_L1),
        .label = rows::requireString(row, "label"_L1),
        .type = customColumnTypeFromName(rows::optString(row, "type"_L1)),
        .sortIndex = rows::optInt(row, "sort_index"_L1, 0),
    };
}

QJsonObject CustomColumn::toRow() const {
    return QJsonObject{
        {u"id"_s, id},
        {u"label"_s, label.trimmed()},
        {u"type"_s, customColumnTypeName(type)},
        {u"sort_index"_s, sortIndex},
    };
}
