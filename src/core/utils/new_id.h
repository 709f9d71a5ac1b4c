#pragma once

#include <QString>

// A new random version-4 UUID in its standard 36-character lower-case form.
QString newId();
