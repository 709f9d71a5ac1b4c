#include <gtest/gtest.h>

#include <QApplication>
#include <QThreadPool>

// Every test program runs with a QApplication on the offscreen platform.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("VeltranoTests"));
    QApplication::setApplicationName(QStringLiteral("VeltranoTests"));
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // A PDF still being written on a pooled thread uses the application's
    // fonts: it must finish before the application goes.
    QThreadPool::globalInstance()->waitForDone();
    return result;
}
