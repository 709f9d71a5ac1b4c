// The second floor of the start-up benchmark: a bare Qt Widgets window that
// shows what the app's first window shows, without the app. The app's eight
// bundled fonts are registered as the app registers them (from the bytes in
// the program's resources), and the sign-in page's German texts stand in the
// fonts, sizes and weights the page gives them, one plain label, field or
// button each, with a line of icons from the symbol font. No style sheet, no
// card, no layout of the app's own.
#include "first_frame.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QResource>
#include <QVBoxLayout>

namespace {

void addFont(const QString& file) {
    const QString path = QStringLiteral(":/assets/fonts/") + file;
    const QResource resource(path);
    if (resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression)
        QFontDatabase::addApplicationFontFromData(QByteArray::fromRawData(
            reinterpret_cast<const char*>(resource.data()), qsizetype(resource.size())));
    else
        QFontDatabase::addApplicationFont(path);
}

QFont inter(qreal points, int weight) {
    QFont font(QStringLiteral("Inter"));
    font.setPointSizeF(points);
    font.setWeight(QFont::Weight(weight));
    return font;
}

template <typename W>
W* add(QVBoxLayout* layout, W* widget, const QFont& font) {
    widget->setFont(font);
    layout->addWidget(widget);
    return widget;
}

}  // namespace

int main(int argc, char** argv) {
    startup::mark("main");
    QApplication application(argc, argv);
    startup::mark("application");
    for (const char* file : {"Inter-400.ttf", "Inter-500.ttf", "Inter-600.ttf", "Inter-700.ttf",
                             "JetBrainsMono-Regular.ttf", "JetBrainsMono-SemiBold.ttf",
                             "MaterialSymbolsOutlined-Regular.ttf", "MaterialIcons-Regular.ttf"})
        addFont(QString::fromLatin1(file));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Veltrano"));
    window.resize(1280, 820);
    auto* page = new QWidget(&window);
    auto* column = new QVBoxLayout(page);
    add(column, new QLabel(QStringLiteral("Veltrano")), inter(33, 800));
    add(column, new QLabel(QStringLiteral("Baustellen, Stunden, Fotos und Angebote an einem Ort.")), inter(12, 600));
    for (const char* line : {"Stunden pro Mitarbeiter — Summen rechnen wir", "Unbegrenzt Fotos, automatisch verkleinert",
                             "Monatsrapport drucken oder als PDF senden"})
        add(column, new QLabel(QString::fromUtf8(line)), inter(10.875, 400));
    add(column, new QLabel(QStringLiteral("Willkommen zurück")), inter(16.5, 700));
    add(column,
        new QLabel(QStringLiteral(
            "Melden Sie sich mit Passwort an — oder lassen Sie sich einen Code per E-Mail schicken.")),
        inter(9.75, 400));
    add(column, new QPushButton(QStringLiteral("Passwort")), inter(10.875, 400));
    add(column, new QPushButton(QStringLiteral("Code eingeben")), inter(10.875, 400));
    add(column, new QLabel(QStringLiteral("E-Mail")), inter(10.5, 600));
    add(column, new QLineEdit(), inter(10.875, 400));
    add(column, new QLabel(QStringLiteral("Passwort")), inter(10.5, 600));
    add(column, new QLineEdit(), inter(10.875, 400))->setPlaceholderText(QStringLiteral("Passwort"));
    add(column, new QPushButton(QStringLiteral("Anmelden")), inter(11.25, 600));
    add(column, new QPushButton(QStringLiteral("Noch kein Konto? Registrieren")), inter(11.25, 600));
    QFont symbols(QStringLiteral("Material Symbols Outlined"));
    symbols.setPixelSize(20);
    add(column, new QLabel(QStringLiteral("check_circle lock mail alternate_email visibility login person_add language")), symbols);
    window.setCentralWidget(page);
    return startup::runUntilFirstFrame(&window);
}
