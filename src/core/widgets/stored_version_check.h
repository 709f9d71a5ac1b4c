#pragma once

#include "core/l10n/app_l10n.h"

#include "core/data/attachment.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>

#include <optional>

class QWidget;

// The check an editor makes before it stores a record it loaded: does the
// watched list still hold the version the editor started from? A record is
// compared by its stored form (`storedForm`: what the editor would write,
// its child rows included; display-only values such as signed photo links
// left out), so a re-fetch of the same data is no change.
class StoredVersionCheck {
public:
    // A new record: nothing stored to compare with.
    StoredVersionCheck() = default;
    explicit StoredVersionCheck(const QJsonObject& loadedForm) : loaded_(fingerprint(loadedForm)) {}

    enum class Drift { none, changed, deleted };

    bool isNew() const { return !loaded_; }
    // How the stored record (`currentForm`, none when it is no longer in the
    // list) differs from the loaded one. A new record never drifts.
    Drift driftTo(const std::optional<QJsonObject>& currentForm) const;

    static QByteArray fingerprint(const QJsonObject& form);

private:
    std::optional<QByteArray> loaded_;
};

// The stored form of a record's photos for the check: id, storage path and
// caption of each, in order (no bytes, no signed link, and no capture time,
// which no editor changes and an unreadable stored one reads as "now").
QJsonArray storedPhotosForm(const QList<Attachment>& photos);

// What the user chose about a record stored meanwhile by somebody else.
enum class SaveDecision {
    save,    // nothing changed, or the user chose to overwrite
    reload,  // drop this editor's changes and show the stored record
    cancel,  // neither: the editor stays as it is, nothing is stored
};

// Before an editor's save: when the stored record drifted from the loaded
// one, says so in the user's language and asks whether to overwrite it or
// to load it again (a deleted record can be stored again or left alone).
// No drift: answers save at once, without a question.
QCoro::Task<SaveDecision> checkStoredVersion(QWidget* parent, AppL10n l10n, StoredVersionCheck check,
                                             std::optional<QJsonObject> currentForm);
