/*
 * Holds the working copy behind the sheet editor and carries out the delete of the sheet list. An
 * editor starts from the list's current value or from a new sheet; each edit copies the state,
 * changes the copy and puts it back through replace(). Beside the state stands loaded_, the stored
 * sheet the copy came from, and it alone decides whether save() writes an edit or a new sheet.
 * Saving ends by making the stored sheet both the state and the new loaded_, so the next save
 * builds on it.
 */
#include "features/measures/presentation/measures_controller.h"

#include "core/utils/new_id.h"
#include "features/auth/data/my_identity.h"
#include "features/auth/data/providers.h"
#include "features/measures/data/providers.h"

#include <algorithm>

// The repository is fetched before the guarded part runs, and the lambda holds its own copies of
// it and of the id, so the write needs nothing more from ref().
QCoro::Task<bool> MeasuresController::remove(QString id) {
    auto repo = ref().read(measuresRepositoryProvider);
    auto run = guard([repo, id]() -> QCoro::Task<void> {
        auto removing = repo->remove(id);
        co_await std::move(removing);
    });
    co_return co_await std::move(run);
}

// Feeds in has_value() as well, because value_or() turns a missing id into an empty string:
// without it, no id and an empty id would hash alike.
size_t qHash(const MeasureEditorKey& key, size_t seed) {
    return qHashMulti(seed, key.year, key.month, key.sheetId.has_value(), key.sheetId.value_or(QString()));
}

MeasureItem newMeasureItem() { return MeasureItem{.id = newId()}; }

// One side is enough: 2.5 by 0 without a label stays, while 0 by 0 with a label of two blanks
// goes.
QList<MeasureItem> itemsWorthKeeping(const QList<MeasureItem>& items) {
    QList<MeasureItem> kept;
    // A NaN side compares false, so it counts as not above 0.
    for (const MeasureItem& item : items)
        if (item.lengthM > 0 || item.heightM > 0 || !item.label.trimmed().isEmpty()) kept.append(item);
    return kept;
}

namespace {

// The name under which a new record is signed: this machine's identity
// (the signed-in account's name, else the stored device name), trimmed;
// else the signed-in account's full name; else nothing.
QString authorNameForNewRecord(state::Ref& ref) {
    // Trimming comes before the test, so a name of blanks only counts as none and the account's
    // full name is tried next.
    const QString identity = ref.read(myIdentityProvider).name.trimmed();
    if (!identity.isEmpty()) return identity;
    if (const auto me = ref.read(currentUserProvider)) return me->fullName;
    return {};
}

}  // namespace

// A list without a value counts as empty, so a key with an id may still find no sheet. It then
// gets a new sheet with a new id, not the id of the key.
MeasureSheet MeasureEditor::build() {
    const QList<MeasureSheet> stored = ref().read(allSheetsProvider).valueOr({});
    // Must be cleared before the search: a sheet left from an earlier build would make save()
    // write a new sheet as an edit of it.
    loaded_.reset();
    if (key_.sheetId) {
        for (const MeasureSheet& sheet : stored)
            if (sheet.id == *key_.sheetId) {
                loaded_ = sheet;
                return sheet;
            }
    }
    // The key's year and month are used just here; a sheet that was found keeps its own. The one
    // empty surface gives the user something to fill in, and save() drops it again if it stays
    // empty.
    return MeasureSheet{
        .id = newId(),
        .year = key_.year,
        .month = key_.month,
        .items = {newMeasureItem()},
        .authorName = authorNameForNewRecord(ref()),
    };
}

MeasureSheet MeasureEditor::replace(MeasureSheet next) {
    setState(next);
    return next;
}

MeasureSheet MeasureEditor::setName(const QString& name) { return replace(state().copyWith({.name = name})); }

MeasureSheet MeasureEditor::setDescription(const QString& description) {
    return replace(state().copyWith({.description = description}));
}

MeasureSheet MeasureEditor::addItem() {
    QList<MeasureItem> items = state().items;
    items.append(newMeasureItem());
    return replace(state().copyWith({.items = items}));
}

MeasureSheet MeasureEditor::removeItem(const QString& itemId) {
    QList<MeasureItem> items = state().items;
    items.removeIf([&](const MeasureItem& i) { return i.id == itemId; });
    return replace(state().copyWith({.items = items}));
}

MeasureSheet MeasureEditor::updateItem(const MeasureItem& item) {
    // The list shares its data with the state until the loop below takes writable references,
    // which detaches it; the state's own list stays unchanged until replace().
    QList<MeasureItem> items = state().items;
    for (MeasureItem& i : items)
        if (i.id == item.id) i = item;
    return replace(state().copyWith({.items = items}));
}

MeasureSheet MeasureEditor::addPhotos(const QList<Attachment>& attachments) {
    QList<MeasurePhoto> photos = state().photos;
    for (const Attachment& a : attachments) photos.append(MeasurePhoto{.attachment = a});
    return replace(state().copyWith({.photos = photos}));
}

MeasureSheet MeasureEditor::removePhoto(const QString& photoId) {
    QList<MeasurePhoto> photos = state().photos;
    photos.removeIf([&](const MeasurePhoto& p) { return p.id() == photoId; });
    return replace(state().copyWith({.photos = photos}));
}

MeasureSheet MeasureEditor::updatePhoto(const MeasurePhoto& photo) {
    QList<MeasurePhoto> photos = state().photos;
    for (MeasurePhoto& p : photos)
        if (p.id() == photo.id()) p = photo;
    return replace(state().copyWith({.photos = photos}));
}

QCoro::Task<MeasureSheet> MeasureEditor::save() {
    // Keeps the editor alive through the wait: its last watcher may go while the write is under
    // way, and the lines after it still use members.
    auto self = retain();
    const MeasureSheet sheet = state().copyWith({.items = itemsWorthKeeping(state().items)});
    auto repo = ref().read(measuresRepositoryProvider);
    auto saving = loaded_ ? repo->saveEdited(sheet, *loaded_) : repo->save(sheet);
    // A failed write throws here, before loaded_ and the state are touched, so the user's edits
    // remain and can be saved again.
    const MeasureSheet saved = co_await std::move(saving);
    if (mounted()) loaded_ = saved;
    setState(saved);  // does nothing once the editor is gone
    // The sheet list holds the copy from before the save until it reads the
    // store again (a re-read follows every write, but only a moment later):
    // read now, so that an editor opened next starts from the saved sheet.
    if (mounted()) ref().invalidate(allSheetsProvider);
    co_return saved;
}

// Sets loaded_ too, so that a later save hands saveEdited() this sheet as its base and not the one
// loaded earlier.
MeasureSheet MeasureEditor::reload(const MeasureSheet& stored) {
    loaded_ = stored;
    return replace(stored);
}

const state::NotifierProvider<MeasuresController> measuresControllerProvider =
    state::notifierProvider<MeasuresController>("measuresControllerProvider");

const state::NotifierFamily<MeasureEditor, MeasureEditorKey, state::NotifierElement> measureEditorProvider =
    state::notifierProviderFamily<MeasureEditor, MeasureEditorKey>("measureEditorProvider");
