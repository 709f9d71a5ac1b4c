/*
 * Wraps Qt's random UUID generator, leaving off the braces toString adds by default.
 */
#include "core/utils/new_id.h"

#include <QUuid>

QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }
