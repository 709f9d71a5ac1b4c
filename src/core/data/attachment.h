#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

// A photo of an entry, offer, receipt or measurement sheet. Immutable value.
struct Attachment {
    QString id;                             // version-4 UUID; also the id of its photo-table row
    QDateTime capturedAt;                   // local time the photo was taken or picked
    std::optional<QByteArray> bytes;        // JPEG bytes still to upload (kept after upload)
    std::optional<QString> storagePath;     // path inside the bucket, once stored
    std::optional<QString> url;             // signed display URL, when read from the backend
    QString caption;                        // "" when none

    struct Patch {
        std::optional<QString> caption;
        std::optional<QString> storagePath;
    };
    bool operator==(const Attachment&) const = default;

    // A copy in which each given field replaces the old one.
    Attachment copyWith(const Patch& patch) const {
        Attachment copy = *this;
        if (patch.caption) copy.caption = *patch.caption;
        if (patch.storagePath) copy.storagePath = *patch.storagePath;
        return copy;
    }
};
