#pragma once

#include "pdf/document.h"

// The font theme of every PDF the app prints: regular text (also italic) in
// "assets/fonts/Inter-400.ttf", bold text (also bold italic) in
// "assets/fonts/Inter-700.ttf", both from the app's resources; default size
// 12, default colour black.
//
// The first call loads the two fonts; every later call returns the same
// theme. A font that cannot be loaded throws pdf::FontLoadError (and the next
// call tries again). Safe to call from any thread.
const pdf::Theme& pdfTheme();
