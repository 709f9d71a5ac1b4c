#pragma once

#include "core/data/attachment.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// What a measured side is called on screen. Stored by the value's name.
enum class MeasureDimension { length, width, height };

QString measureDimensionName(MeasureDimension dimension);
// The dimension whose name equals the trimmed text exactly; `fallback` for
// none, a blank text or an unknown name.
MeasureDimension measureDimensionFromName(const std::optional<QString>& name, MeasureDimension fallback);

// Rounds the exact value the double holds (not its shortest decimal text)
// to two decimals, halves away from zero, and answers the nearest double:
// 0.125 gives 0.13, while 2.675 (held just below) gives 2.67. NaN,
// infinity and magnitudes of 1e21 or more come back unchanged.
double round2(double value);

// The shortest decimal digits that read back as the same double, with a
// point and no grouping: a whole number keeps ".0" (100.0, 0.0); magnitudes
// of 1e21 or more, and non-zero ones below 1e-6, in exponent form with a
// signed exponent (1e+22, 1.5e-7). NaN and infinities read "NaN",
// "Infinity" and "-Infinity".
QString numberText(double value);

// One measured surface: two sides in metres. The dimensions only name the
// sides; the first side is always in lengthM.
struct MeasureItem {
    QString id;
    QString label;
    double lengthM = 0;
    double heightM = 0;
    MeasureDimension firstDimension = MeasureDimension::length;
    MeasureDimension secondDimension = MeasureDimension::height;

    struct Patch {
        std::optional<QString> label;
        std::optional<double> lengthM;
        std::optional<double> heightM;
        std::optional<MeasureDimension> firstDimension;
        std::optional<MeasureDimension> secondDimension;
    };
    // The id is never changed by a copy.
    MeasureItem copyWith(const Patch& patch) const;

    // round2 of length times height; a side that is NaN or infinite gives
    // no area (0.0).
    double areaM2() const;

    // Reads an embedded `measure_items` row (its `position` is read by the
    // caller for sorting).
    static MeasureItem fromRow(const QJsonObject& row);
    QJsonObject toRow(const QString& sheetId, int position) const;
};

// A measuring line on a photo; the points are fractions (0 to 1) of the
// image's width and height from its top-left corner. The label is free text.
struct MeasureLine {
    QString id;
    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;
    QString label;

    static MeasureLine fromRow(const QJsonObject& row);
    QJsonObject toRow(const QString& photoId) const;
};

// A photo of a sheet with the lines drawn on it. Its id is its attachment's.
struct MeasurePhoto {
    Attachment attachment;
    QList<MeasureLine> lines;

    QString id() const { return attachment.id; }
    // A copy with `attachment` and, where given, `lines`.
    MeasurePhoto copyWith(Attachment attachment, std::optional<QList<MeasureLine>> lines = std::nullopt) const;

    // Reads an embedded `measure_photos` row with its `measure_lines`;
    // `photoUrls` maps storage paths to signed URLs.
    static MeasurePhoto fromRow(const QJsonObject& row, const QHash<QString, QString>& photoUrls);
};

// The surfaces measured on a site in one month, with photos. No value equality.
struct MeasureSheet {
    QString id;
    int year = 0;
    int month = 0;  // 1-12
    QString name;
    QString description;
    QList<MeasureItem> items;
    QList<MeasurePhoto> photos;
    QString authorName;

    struct Patch {
        std::optional<QString> name;
        std::optional<QString> description;
        std::optional<QList<MeasureItem>> items;
        std::optional<QList<MeasurePhoto>> photos;
    };
    // Id, year, month and author are never changed by a copy.
    MeasureSheet copyWith(const Patch& patch) const;

    // The items' areas added in order, then round2 once more; 0.0 without items.
    double totalArea() const;

    // Throws std::invalid_argument naming the first side or line point that
    // is NaN or infinite.
    void requireFiniteNumbers() const;

    // Reads a `measure_sheets` row with its embedded items, photos and lines.
    // Throws rows::RowFormatError when a required column is missing or malformed.
    static MeasureSheet fromRow(const QJsonObject& row, const QHash<QString, QString>& photoUrls = {});
    // The stored `measure_sheets` row, the name trimmed.
    QJsonObject toRow() const;
};
