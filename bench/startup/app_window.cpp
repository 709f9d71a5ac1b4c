// The app as the program starts it (launcher::start on a fresh preference
// file, in-memory data), shown until its first frame.
#include "first_frame.h"
#include "launcher/launch.h"

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

int main(int argc, char** argv) {
    startup::mark("main");
    QApplication application(argc, argv);
    startup::mark("application");
    QApplication::setOrganizationName(QStringLiteral("Veltrano"));
    QApplication::setApplicationName(QStringLiteral("Veltrano"));
    QTemporaryDir dir;
    auto preferences = std::make_shared<QSettings>(dir.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat);
    launcher::Launch launch = launcher::start(preferences);
    return startup::runUntilFirstFrame(launch.window.get());
}
