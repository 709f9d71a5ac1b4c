#pragma once

#include <QHashFunctions>
#include <QJsonObject>
#include <QString>

#include <optional>

// What a custom column holds. A number column still keeps its values as
// text in the rows.
enum class CustomColumnType { text, number };

QString customColumnTypeName(CustomColumnType type);
// The type whose name equals `name` exactly; anything else is `text`.
CustomColumnType customColumnTypeFromName(const QString& name);

// A firm-defined extra column of the site log. A row's value for it lives in
// WorkEntry::customValues under the column's id.
struct CustomColumn {
    QString id;
    QString label;
    CustomColumnType type = CustomColumnType::text;
    int sortIndex = 0;

    struct Patch {
        std::optional<QString> label;
        std::optional<int> sortIndex;
        std::optional<CustomColumnType> type;
    };
    CustomColumn copyWith(const Patch& patch) const;

    // id and label are required; an unknown type reads as text and a missing
    // sort_index as 0.
    static CustomColumn fromRow(const QJsonObject& row);
    QJsonObject toRow() const;

    // Columns are the same column when their ids are equal.
    friend bool operator==(const CustomColumn& a, const CustomColumn& b) { return a.id == b.id; }
};

inline size_t qHash(const CustomColumn& column, size_t seed = 0) { return qHash(column.id, seed); }
