/*
 * Loads the `qtbase_` translation of a language and installs it in the application, with at most
 * one translator held at a time. A switch takes out the old one before it tries the new.
 */
#include "app/qt_texts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

QtTexts::QtTexts(QObject* parent) : QObject(parent) {}

QtTexts::~QtTexts() {
    if (translator_) QCoreApplication::removeTranslator(translator_);
}

bool QtTexts::use(const QString& languageCode) {
    // The language is remembered even when loading fails, so asking for it again answers false
    // without another try.
    if (languageCode == languageCode_) return translator_ != nullptr;
    languageCode_ = languageCode;
    if (translator_) {
        QCoreApplication::removeTranslator(translator_);
        delete translator_;
        translator_ = nullptr;
    }
    auto translator = std::make_unique<QTranslator>(this);
    if (!translator->load(QStringLiteral("qtbase_") + languageCode, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    translator_ = translator.release();
    QCoreApplication::installTranslator(translator_);
    return true;
}
