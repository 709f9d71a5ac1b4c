/*
 * Detects whether a stored record changed while its form was open and asks the user what to do.
 * Forms are compared as compact JSON text: driftTo() sets the current form against the fingerprint
 * in loaded_ and reports none, changed or deleted. checkStoredVersion() saves at once when there
 * is no drift; otherwise it opens a dialog and turns the answer into a SaveDecision. It only
 * decides, so saving or reloading is left to the caller.
 */
#include "core/widgets/stored_version_check.h"

#include "ui/dialog.h"
#include "ui/text.h"

#include <QJsonDocument>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

QByteArray StoredVersionCheck::fingerprint(const QJsonObject& form) {
    // QJsonObject keeps its keys sorted: equal forms give equal texts.
    return QJsonDocument(form).toJson(QJsonDocument::Compact);
}

QJsonArray storedPhotosForm(const QList<Attachment>& photos) {
    // The order of the photos is part of the form, so a mere reordering counts as a change. A
    // photo without a storage path gets a JSON null, which differs from an empty string.
    QJsonArray form;
    for (const Attachment& photo : photos)
        form.append(QJsonObject{{u"id"_s, photo.id},
                                {u"storage_path"_s, photo.storagePath ? QJsonValue(*photo.storagePath) : QJsonValue()},
                                {u"caption"_s, photo.caption}});
    return form;
}

StoredVersionCheck::Drift StoredVersionCheck::driftTo(const std::optional<QJsonObject>& currentForm) const {
    // With no fingerprint there is nothing to compare. This comes before the test for a missing
    // form, so such a record is never reported as deleted.
    if (!loaded_) return Drift::none;
    if (!currentForm) return Drift::deleted;
    return fingerprint(*currentForm) == *loaded_ ? Drift::none : Drift::changed;
}

// Texts, check and form are taken by value because the coroutine outlives the call while the
// dialog is open; references could dangle by then.
QCoro::Task<SaveDecision> checkStoredVersion(QWidget* parent, AppL10n l10n, StoredVersionCheck check,
                                             std::optional<QJsonObject> currentForm) {
    const StoredVersionCheck::Drift drift = check.driftTo(currentForm);
    if (drift == StoredVersionCheck::Drift::none) co_return SaveDecision::save;
    const bool deleted = drift == StoredVersionCheck::Drift::deleted;

    // 0 equals QDialog::Rejected, so a plain rejection reads as cancel. 10 and 11 stay clear of
    // QDialog::Accepted, which is 1.
    enum Answer { cancelAnswer = 0, overwriteAnswer = 10, reloadAnswer = 11 };
    // The dialog is a child of `parent` and can be destroyed with it during the wait; the pointer
    // then becomes null.
    QPointer<ui::AppDialog> dialog = new ui::AppDialog(
        parent, deleted ? l10n.pick(u"Inzwischen gelöscht"_s, u"Deleted meanwhile"_s, u"Fshirë ndërkohë"_s)
                        : l10n.pick(u"Inzwischen geändert"_s, u"Changed meanwhile"_s, u"Ndryshuar ndërkohë"_s));
    dialog->setObjectName(u"storedVersionDialog"_s);
    const QString message =
        deleted ? l10n.pick(u"Jemand hat diesen Eintrag gelöscht, seit Sie ihn geöffnet haben. Ihre Fassung "
                            u"trotzdem speichern?"_s,
                            u"Somebody deleted this record after you opened it. Save your version anyway?"_s,
                            u"Dikush e fshiu këtë regjistrim pasi e hapët. Ta ruaj versionin tuaj gjithsesi?"_s)
                : l10n.pick(u"Jemand hat diesen Eintrag geändert, seit Sie ihn geöffnet haben. Laden Sie die "
                            u"gespeicherte Fassung neu (Ihre Änderungen gehen verloren) oder überschreiben Sie sie "
                            u"mit Ihrer."_s,
                            u"Somebody changed this record after you opened it. Reload the stored version (your "
                            u"changes are lost) or overwrite it with yours."_s,
                            u"Dikush e ndryshoi këtë regjistrim pasi e hapët. Ringarkoni versionin e ruajtur "
                            u"(ndryshimet tuaja humbasin) ose mbishkruajeni me tuajin."_s);
    auto* text = new ui::Text(message, ui::TextRole::bodyMedium, dialog);
    text->setColorRole(ui::ColorRole::onSurfaceVariant);
    text->setWordWrap(true);
    dialog->body()->addWidget(text);
    dialog->addAction(ui::ButtonVariant::text, l10n.pick(u"Abbrechen"_s, u"Cancel"_s, u"Anulo"_s), cancelAnswer)
        ->setObjectName(u"storedVersionCancel"_s);
    // A deleted record has no stored version to load, so the choice is between saving and
    // cancelling.
    if (!deleted)
        dialog->addAction(ui::ButtonVariant::outlined, l10n.pick(u"Neu laden"_s, u"Reload"_s, u"Ringarko"_s),
                          reloadAnswer)
            ->setObjectName(u"storedVersionReload"_s);
    QPushButton* overwrite = dialog->addAction(
        ui::ButtonVariant::filled,
        deleted ? l10n.pick(u"Trotzdem speichern"_s, u"Save anyway"_s, u"Ruaje gjithsesi"_s)
                : l10n.pick(u"Überschreiben"_s, u"Overwrite"_s, u"Mbishkruaj"_s),
        overwriteAnswer);
    overwrite->setObjectName(u"storedVersionOverwrite"_s);
    // This answer puts the user's version over the stored state, so it is not marked as the
    // default button.
    overwrite->setDefault(false);

    auto wait = ui::openAndWait(dialog.data());
    const int result = co_await std::move(wait);
    // Deletion is left to the event loop, as the dialog may still be handling the signal that
    // ended the wait.
    if (dialog) dialog->deleteLater();
    switch (result) {
    case overwriteAnswer: co_return SaveDecision::save;
    case reloadAnswer: co_return SaveDecision::reload;
    // Anything but the two explicit answers leaves the stored record untouched.
    default: co_return SaveDecision::cancel;
    }
}
