#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// The child rows of a record an editor saves (positions, surfaces, shifts,
// photos): the editor deletes only those it loaded and the user removed
// there. A child added elsewhere while the editor was open is not among
// them, so it stays.

// The ids of the `loaded` children that `kept` no longer lists, in loaded order.
template <typename T, typename IdOf>
QStringList removedChildIds(const QList<T>& loaded, const QList<T>& kept, IdOf idOf) {
    QSet<QString> keptIds;
    for (const T& child : kept) keptIds.insert(idOf(child));
    QStringList removed;
    for (const T& child : loaded)
        if (!keptIds.contains(idOf(child))) removed.append(idOf(child));
    return removed;
}

// The `edited` children, then those of `stored` that the editor never saw
// (neither loaded nor edited: added elsewhere since), in their stored order.
template <typename T, typename IdOf>
QList<T> withChildrenAddedElsewhere(const QList<T>& edited, const QList<T>& loaded, const QList<T>& stored,
                                    IdOf idOf) {
    QSet<QString> seen;
    for (const T& child : loaded) seen.insert(idOf(child));
    for (const T& child : edited) seen.insert(idOf(child));
    QList<T> merged = edited;
    for (const T& child : stored)
        if (!seen.contains(idOf(child))) merged.append(child);
    return merged;
}
