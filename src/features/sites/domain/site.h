#pragma once

#include <QHashFunctions>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// A building site within one month. The same building worked on in two
// months is two sites with the same name.
struct Site {
    QString id;
    QString name;
    int year = 0;
    int month = 0;  // 1-12

    struct Patch {
        std::optional<QString> name;
    };
    // The name is the only field that ever changes.
    Site copyWith(const Patch& patch) const;

    // Throws rows::RowFormatError when a column is missing or of another type.
    static Site fromRow(const QJsonObject& row);
    // The stored row: the name trimmed, `created_by` the signed-in user's id
    // (null when nobody is signed in).
    QJsonObject toRow(const std::optional<QString>& createdBy) const;

    // Sites are the same site when their ids are equal.
    friend bool operator==(const Site& a, const Site& b) { return a.id == b.id; }
};

inline size_t qHash(const Site& site, size_t seed = 0) { return qHash(site.id, seed); }
