/*
 * Converts measure sheets to stored rows and back, and does their arithmetic and number texts.
 * MeasureSheet::fromRow descends from the sheet's row into its surfaces, photos and their lines,
 * while toRow writes one level only, so a caller builds the child rows itself and passes in the
 * parent's id. Areas are rounded per surface and once more in the total, both through round2.
 * Writing checks no numbers; requireFiniteNumbers is a separate call for that.
 */
#include "features/measures/domain/measure_sheet.h"

#include "core/data/row_fields.h"
#include "format/shortest_number.h"

#include <QJsonArray>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

using namespace Qt::Literals::StringLiterals;

namespace {

// Accepts a JSON number only: 2.5 is read, while the string "2.5", null and a missing key throw
// RowFormatError with the key in its text.
double requireNumber(const QJsonObject& row, QLatin1StringView key) {
    const QJsonValue value = row.value(key);
    if (!value.isDouble()) throw rows::RowFormatError(QStringLiteral("%1 is not a number").arg(key).toStdString());
    return value.toDouble();
}

// Only null and a missing key take the fallback. Other values still go through requireNumber, so a
// string in the column throws instead of turning into 0.
double optNumber(const QJsonObject& row, QLatin1StringView key, double fallback) {
    const QJsonValue value = row.value(key);
    if (value.isNull() || value.isUndefined()) return fallback;
    return requireNumber(row, key);
}

void requireFinite(double value, const char* what) {
    if (!std::isfinite(value)) throw std::invalid_argument(std::string(what) + " is not a number");
}

}  // namespace

QString measureDimensionName(MeasureDimension dimension) {
    switch (dimension) {
    case MeasureDimension::length: return u"length"_s;
    case MeasureDimension::width: return u"width"_s;
    case MeasureDimension::height: return u"height"_s;
    }
    return u"length"_s;
}

MeasureDimension measureDimensionFromName(const std::optional<QString>& name, MeasureDimension fallback) {
    if (!name) return fallback;
    const QString text = name->trimmed();
    // Compares with the same names that are written, so reading and writing can't drift apart;
    // case counts, and "Width" gives the fallback.
    for (MeasureDimension d : {MeasureDimension::length, MeasureDimension::width, MeasureDimension::height})
        if (text == measureDimensionName(d)) return d;
    return fallback;
}

double round2(double value) {
    if (!std::isfinite(value) || std::fabs(value) >= 1e21) return value;
    // A double below 1e21 has at most 1074 binary places, and as many
    // decimal places suffice to write it exactly; glibc's conversion writes
    // the exact digits when given that many.
    int exponent = 0;
    // Splits a non-zero value into m times 2^exponent with m from 0.5 up to 1. The last of its 53
    // significant bits is then worth 2^(exponent - 53), which takes 53 - exponent decimal places:
    // 2.675 has exponent 2 and gets 51. At least 3 places are kept, because the third digit is
    // tested below.
    std::frexp(value, &exponent);
    const int places = std::clamp(53 - exponent, 3, 1100);
    // Room for up to 21 digits before the point, the point and 1100 places.
    std::string digits(1200, '\0');
    const int length = std::snprintf(digits.data(), digits.size(), "%.*f", places, std::fabs(value));
    digits.resize(static_cast<size_t>(length));

    // Keep two decimals; the third digit decides (a 5 there is at least half
    // a cent, and halves go away from zero).
    const size_t point = digits.find('.');
    const bool up = digits[point + 3] >= '5';
    std::string kept = digits.substr(0, point + 3);
    // Adds one to the last kept digit and carries leftwards past the point. 0.125 keeps "0.12" and
    // becomes "0.13"; 9.999 keeps "9.99", turns into "0.00" and gets a leading 1 for "10.00".
    if (up) {
        size_t i = kept.size();
        while (i-- > 0) {
            if (kept[i] == '.') continue;
            if (kept[i] == '9') {
                kept[i] = '0';
                continue;
            }
            ++kept[i];
            break;
        }
        // When all the kept digits were 9 the loop runs off the front, and its last i-- wraps to
        // the largest size_t.
        if (i == static_cast<size_t>(-1)) kept.insert(kept.begin(), '1');
    }
    const double rounded = std::strtod(kept.c_str(), nullptr);
    return std::signbit(value) ? -rounded : rounded;
}

QString numberText(double value) {
    if (std::isnan(value)) return u"NaN"_s;
    if (std::isinf(value)) return value > 0 ? u"Infinity"_s : u"-Infinity"_s;
    if (value == 0) return u"0.0"_s;  // also -0.0
    const QString sign = value < 0 ? u"-"_s : QString();
    const double magnitude = std::fabs(value);

    // Shortest round-trip digits; `exponent` is the power of ten of the first digit.
    const format::ShortestDigits shortest = format::shortestDigits(magnitude);
    const QString all = QString::fromLatin1(shortest.digits);
    const int exponent = shortest.exponent;

    if (magnitude >= 1e21 || magnitude < 1e-6) {
        QString mantissa = all.left(1);
        if (all.size() > 1) mantissa += u'.' + all.mid(1);
        return sign + mantissa + u'e' + (exponent < 0 ? u'-' : u'+') + QString::number(std::abs(exponent));
    }
    // 0.05 has the digit "5" and exponent -2, so one zero goes between the point and the digits.
    if (exponent < 0) return sign + u"0."_s + QString(-exponent - 1, u'0') + all;
    const int whole = exponent + 1;
    // 12.5 has the digits "125" and exponent 1, so two digits stand before the point; for 100 the
    // missing places are filled with zeros and ".0" follows.
    if (all.size() <= whole) return sign + all + QString(whole - all.size(), u'0') + u".0"_s;
    return sign + all.left(whole) + u'.' + all.mid(whole);
}

MeasureItem MeasureItem::copyWith(const Patch& p) const {
    MeasureItem copy = *this;
    if (p.label) copy.label = *p.label;
    if (p.lengthM) copy.lengthM = *p.lengthM;
    if (p.heightM) copy.heightM = *p.heightM;
    if (p.firstDimension) copy.firstDimension = *p.firstDimension;
    if (p.secondDimension) copy.secondDimension = *p.secondDimension;
    return copy;
}

double MeasureItem::areaM2() const {
    const double product = lengthM * heightM;
    // A side that is no number gives no area rather than a total that is none.
    if (!std::isfinite(product)) return 0.0;
    return round2(product);
}

MeasureItem MeasureItem::fromRow(const QJsonObject& row) {
    return MeasureItem{
        .id = rows::requireString(row, "id"_L1),
        .label = rows::optString(row, "label"_L1),
        .lengthM = optNumber(row, "length_m"_L1, 0),
        .heightM = optNumber(row, "height_m"_L1, 0),
        .firstDimension =
            measureDimensionFromName(rows::optNullableString(row, "first_dim"_L1), MeasureDimension::length),
        .secondDimension =
            measureDimensionFromName(rows::optNullableString(row, "second_dim"_L1), MeasureDimension::height),
    };
}

// A surface doesn't know its place in the sheet; the caller passes it as position, and
// MeasureSheet::fromRow sorts by it.
QJsonObject MeasureItem::toRow(const QString& sheetId, int position) const {
    return QJsonObject{
        {u"id"_s, id},
        {u"sheet_id"_s, sheetId},
        {u"label"_s, label},
        {u"length_m"_s, lengthM},
        {u"height_m"_s, heightM},
        {u"first_dim"_s, measureDimensionName(firstDimension)},
        {u"second_dim"_s, measureDimensionName(secondDimension)},
        {u"position"_s, position},
    };
}

// Points have no fallback: a line lacking one of its four numbers throws, whereas a surface's
// missing side reads as 0.
MeasureLine MeasureLine::fromRow(const QJsonObject& row) {
    return MeasureLine{
        .id = rows::requireString(row, "id"_L1),
        .x1 = requireNumber(row, "x1"_L1),
        .y1 = requireNumber(row, "y1"_L1),
        .x2 = requireNumber(row, "x2"_L1),
        .y2 = requireNumber(row, "y2"_L1),
        .label = rows::optString(row, "label"_L1),
    };
}

QJsonObject MeasureLine::toRow(const QString& photoId) const {
    return QJsonObject{
        {u"id"_s, id}, {u"photo_id"_s, photoId}, {u"x1"_s, x1}, {u"y1"_s, y1},
        {u"x2"_s, x2}, {u"y2"_s, y2},           {u"label"_s, label},
    };
}

// No list keeps the present lines, while an empty list removes them.
MeasurePhoto MeasurePhoto::copyWith(Attachment newAttachment, std::optional<QList<MeasureLine>> newLines) const {
    return MeasurePhoto{.attachment = std::move(newAttachment), .lines = newLines ? *newLines : lines};
}

MeasurePhoto MeasurePhoto::fromRow(const QJsonObject& row, const QHash<QString, QString>& photoUrls) {
    const QString path = rows::requireString(row, "storage_path"_L1);
    // When no capture time can be had from the row, the time of reading takes its place.
    MeasurePhoto photo{.attachment = Attachment{
                           .id = rows::requireString(row, "id"_L1),
                           .capturedAt = rows::parseTimestamp(row.value("captured_at"_L1))
                                             .value_or(QDateTime::currentDateTime()),
                           .storagePath = path,
                           .caption = rows::optString(row, "caption"_L1),
                       }};
    if (const auto it = photoUrls.constFind(path); it != photoUrls.cend()) photo.attachment.url = *it;
    for (const QJsonValue& v : row.value("measure_lines"_L1).toArray())
        photo.lines.append(MeasureLine::fromRow(v.toObject()));
    return photo;
}

MeasureSheet MeasureSheet::copyWith(const Patch& p) const {
    MeasureSheet copy = *this;
    if (p.name) copy.name = *p.name;
    if (p.description) copy.description = *p.description;
    if (p.items) copy.items = *p.items;
    if (p.photos) copy.photos = *p.photos;
    return copy;
}

// Adds areas that are already rounded, so the total agrees with the figure of each surface: two
// surfaces of 2.5 × 1.25 give 3.13 each and 6.26 together, not 6.25. The last round2 removes the
// binary remainder of adding, as in 0.1 + 0.2.
double MeasureSheet::totalArea() const {
    double sum = 0.0;
    for (const MeasureItem& item : items) sum += item.areaM2();
    return round2(sum);
}

// Qt writes NaN and infinity as null in JSON text, and a null side would be read back as 0.
void MeasureSheet::requireFiniteNumbers() const {
    for (const MeasureItem& item : items) {
        requireFinite(item.lengthM, "a measured side");
        requireFinite(item.heightM, "a measured side");
    }
    for (const MeasurePhoto& photo : photos)
        for (const MeasureLine& line : photo.lines)
            for (double v : {line.x1, line.y1, line.x2, line.y2}) requireFinite(v, "a measuring line's point");
}

MeasureSheet MeasureSheet::fromRow(const QJsonObject& row, const QHash<QString, QString>& photoUrls) {
    MeasureSheet sheet{
        .id = rows::requireString(row, "id"_L1),
        .year = rows::requireInt(row, "year"_L1),
        .month = rows::requireInt(row, "month"_L1),
        .name = rows::optString(row, "name"_L1),
        .description = rows::optString(row, "description"_L1),
        .authorName = rows::optString(row, "created_by_name"_L1),
    };

    // The position serves for sorting only and isn't kept in MeasureItem, so it travels beside it.
    // Rows arriving as 2, 0, 1 come out as 0, 1, 2; equal positions keep their order of arrival.
    // Photos and lines stay in the order of the row.
    QList<std::pair<int, MeasureItem>> items;
    for (const QJsonValue& v : row.value("measure_items"_L1).toArray()) {
        const QJsonObject item = v.toObject();
        items.append({rows::requireInt(item, "position"_L1), MeasureItem::fromRow(item)});
    }
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [position, item] : items) sheet.items.append(std::move(item));

    for (const QJsonValue& v : row.value("measure_photos"_L1).toArray())
        sheet.photos.append(MeasurePhoto::fromRow(v.toObject(), photoUrls));
    return sheet;
}

QJsonObject MeasureSheet::toRow() const {
    return QJsonObject{
        {u"id"_s, id},
        {u"year"_s, year},
        {u"month"_s, month},
        {u"name"_s, name.trimmed()},
        {u"description"_s, description},
        {u"created_by_name"_s, authorName},
    };
}
