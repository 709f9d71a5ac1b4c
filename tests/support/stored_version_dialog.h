#pragma once

#include "support/event_loop.h"
#include "ui/dialog.h"

#include <QPushButton>
#include <QString>
#include <QWidget>

namespace testing_support {

// The question an editor asks before saving over a record changed
// meanwhile, when it is open under `editor`; null otherwise.
inline ui::AppDialog* storedVersionDialog(QWidget* editor) {
    auto* dialog = editor->findChild<ui::AppDialog*>(QStringLiteral("storedVersionDialog"));
    return dialog && dialog->isVisible() ? dialog : nullptr;
}

// Waits for that question, presses one of its buttons ("storedVersionOverwrite",
// "storedVersionReload" or "storedVersionCancel") and waits until the editor
// has the answer. False when the question never came or has no such button.
inline bool answerStoredVersion(QWidget* editor, const QString& button) {
    ui::AppDialog* dialog = nullptr;
    if (!waitUntil([&] { return (dialog = storedVersionDialog(editor)) != nullptr; }, 3000)) return false;
    auto* pressed = dialog->findChild<QPushButton*>(button);
    if (!pressed) return false;
    pressed->click();
    // Gone, not only hidden: the question is deleted once its asker has its
    // answer, so the editor has gone on by then.
    return waitUntil(
        [&] { return editor->findChild<ui::AppDialog*>(QStringLiteral("storedVersionDialog")) == nullptr; });
}

}  // namespace testing_support
