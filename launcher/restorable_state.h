#pragma once

namespace launcher {

// Tells macOS that the app supports secure restorable state (the system
// restores window state with secure coding). Needs the QApplication. Does
// nothing on other systems.
#if defined(__APPLE__)
void supportSecureRestorableState();
#else
inline void supportSecureRestorableState() {}
#endif

}  // namespace launcher
