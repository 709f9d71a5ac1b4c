#pragma once

#include <QObject>
#include <QString>

class QTranslator;

// Qt's own texts (the print and file dialogs, standard buttons, text-field
// menus) in the app's language where Qt ships a translation for it; English
// otherwise.
class QtTexts : public QObject {
    Q_OBJECT
public:
    explicit QtTexts(QObject* parent = nullptr);
    ~QtTexts() override;

    // Switches to `languageCode` ("de", "en", "sq"); answers whether Qt has
    // texts in that language.
    bool use(const QString& languageCode);

private:
    QTranslator* translator_ = nullptr;
    QString languageCode_;
};
