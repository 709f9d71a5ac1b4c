#pragma once

#include <QCoro/QCoroTask>
#include <QString>

class AppL10n;
class QWidget;

// The app's yes/no question: a dialog with the text button "Abbrechen" /
// "Cancel" / "Anulo" (no) and a filled button with `confirmLabel` (yes).
// Closing it any other way counts as no. `danger` colours the yes button as
// destructive.
QCoro::Task<bool> askConfirmation(QWidget* parent, const AppL10n& l10n, QString title, QString message,
                                  QString confirmLabel, bool danger = false);
