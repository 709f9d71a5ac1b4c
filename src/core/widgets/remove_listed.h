#pragma once

#include "state/container.h"

#include <QCoro/QCoroTask>

class QWidget;

// Awaits the delete of an item a list screen shows. Its row leaves with the
// next list, so a delete that worked needs nothing more; one that failed
// keeps the row and says "Something went wrong" in a snack bar of `screen`
// (in the language shown then), unless the screen has gone meanwhile.
QCoro::Task<void> removeListed(QWidget* screen, state::ProviderContainer& container, QCoro::Task<bool> removing);
