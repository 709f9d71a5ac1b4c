#pragma once

#include <QString>

// The app's bundled fonts. `loadAppFonts` registers them with the font
// database (once per process; later calls return the same result) and tells
// the icon helper the symbol families. The family names are the ones the
// font database reported for the files.
struct AppFonts {
    QString text;      // Inter
    QString mono;      // JetBrains Mono
    QString symbols;   // Material Symbols Outlined
    QString icons;     // Material Icons (filled)
    bool complete = false;  // every file loaded
};

const AppFonts& loadAppFonts();
