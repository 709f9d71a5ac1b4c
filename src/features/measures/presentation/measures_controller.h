#pragma once

#include "core/utils/guarded_controller.h"
#include "features/measures/domain/measure_sheet.h"
#include "state/providers.h"

#include <QHashFunctions>
#include <QString>

#include <optional>

// Runs the one write of the sheet list: deleting a sheet.
class MeasuresController : public GuardedController {
public:
    // Deletes the sheet through the current store, guarded: true when it
    // worked; a failure becomes the state and answers false.
    QCoro::Task<bool> remove(QString id);
};

extern const state::NotifierProvider<MeasuresController> measuresControllerProvider;

// Which working copy an editor holds: the stored sheet's year, month and id
// when editing, the current year and month and no id for a new sheet.
struct MeasureEditorKey {
    int year = 0;
    int month = 0;
    std::optional<QString> sheetId;

    bool operator==(const MeasureEditorKey&) const = default;
};
size_t qHash(const MeasureEditorKey& key, size_t seed = 0);

// The working copy of the sheet the editor screen shows. Built once from the
// stored sheet of that id in the sheet list's current value, else as a new
// sheet; later changes of the stored list do not reach it. Every edit
// replaces it with a new value and answers that value.
class MeasureEditor : public state::Notifier<MeasureSheet> {
public:
    explicit MeasureEditor(MeasureEditorKey key) : key_(std::move(key)) {}

    MeasureSheet build() override;

    MeasureSheet setName(const QString& name);
    MeasureSheet setDescription(const QString& description);
    MeasureSheet addItem();
    MeasureSheet removeItem(const QString& itemId);
    // Replaces every surface with the item's id; an unknown id changes nothing.
    MeasureSheet updateItem(const MeasureItem& item);
    MeasureSheet addPhotos(const QList<Attachment>& attachments);
    MeasureSheet removePhoto(const QString& photoId);
    MeasureSheet updatePhoto(const MeasurePhoto& photo);

    // Stores the working copy without its empty surfaces (no label and no
    // side above 0) and makes the stored sheet the working copy; the sheet
    // list then reads the store again. Not guarded: a failure reaches the
    // caller and leaves the copy as it was. A sheet loaded from the store is
    // written as an edit of it (MeasuresRepository::saveEdited).
    QCoro::Task<MeasureSheet> save();
    // Drops the edits: `stored` becomes the working copy and the sheet loaded.
    MeasureSheet reload(const MeasureSheet& stored);

    const MeasureEditorKey& key() const { return key_; }
    // The stored sheet the working copy started from (after a save: the
    // saved one); none for a new sheet.
    const std::optional<MeasureSheet>& loaded() const { return loaded_; }

private:
    MeasureSheet replace(MeasureSheet next);

    MeasureEditorKey key_;
    std::optional<MeasureSheet> loaded_;
};

// A surface as added by the editor: a new id, no label, 0 by 0, length by height.
MeasureItem newMeasureItem();

// The surfaces a save keeps: those with a label that is not blank or a side
// above 0 (a side that is no number counts as not above 0), in order.
QList<MeasureItem> itemsWorthKeeping(const QList<MeasureItem>& items);

// One working copy per key, shared while watched and dropped with the last watcher.
extern const state::NotifierFamily<MeasureEditor, MeasureEditorKey, state::NotifierElement> measureEditorProvider;
