// The floor of the start-up benchmark: a bare Qt Widgets window of the app's
// first size with one label, shown until its first frame.
#include "first_frame.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char** argv) {
    startup::mark("main");
    QApplication application(argc, argv);
    startup::mark("application");
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Veltrano"));
    window.resize(1280, 820);
    window.setCentralWidget(new QLabel(QStringLiteral("Veltrano"), &window));
    return startup::runUntilFirstFrame(&window);
}
