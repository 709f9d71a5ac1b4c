#pragma once

#include <QLocale>
#include <QString>
#include <QStringView>

#include <initializer_list>
#include <utility>

// The app's texts in German, English and Albanian.
//
// Texts are not kept in resource files: every place that shows a text picks
// it from its three literals, in the order German, English, Albanian, by the
// AppL10n in effect:
//
//   #include "core/l10n/providers.h"
//   using namespace Qt::StringLiterals;
//
//   // In a widget (the container is the first constructor argument):
//   watcher_.watch(appL10nProvider, [this](const AppL10n& l10n) { retext(l10n); });
//
//   void MyWidget::retext(const AppL10n& l10n) {
//       saveButton_->setText(l10n.pick(u"Speichern"_s, u"Save"_s, u"Ruaj"_s));
//       countLabel_->setText(l10n.count(n, {u"{n} Eintrag"_s, u"{n} Einträge"_s},
//                                          {u"{n} entry"_s, u"{n} entries"_s},
//                                          {u"{n} hyrje"_s, u"{n} hyrje"_s}));
//       title_->setText(AppL10n::fill(l10n.pick(u"Hallo {name}"_s, u"Hello {name}"_s,
//                                               u"Përshëndetje {name}"_s),
//                                     {{u"name", userName}}));
//   }
//
// `watch` calls retext at once and again after every language change, so a
// widget keeps no text of its own language. Code without a widget reads the
// current value once: `container.read(appL10nProvider)`.
//
// AppL10n is a small value: copy it freely. It is made only as one of its
// three languages (AppL10nDe, AppL10nEn, AppL10nSq) or by lookupAppL10n.
class AppL10n {
public:
    enum class Language { de, en, sq };

    // A counted text: `one` for exactly 1, `other` for every other count
    // (0 included). "{n}" in either is replaced by the count in plain digits.
    struct Forms {
        QString one;
        QString other;
    };

    // The canonical locale name: "de", "en" or "sq".
    const QString& localeName() const { return localeName_; }
    Language language() const { return language_; }
    // The locale of this language (for Qt widgets that format by QLocale).
    QLocale locale() const;

    // The literal of this language, given in the order German, English, Albanian.
    const QString& pick(const QString& de, const QString& en, const QString& sq) const;

    // The counted text of this language; see Forms.
    QString count(qint64 n, const Forms& de, const Forms& en, const Forms& sq) const;

    // `one` for exactly 1, otherwise `other`; "{n}" replaced by n. The rule
    // of all three languages.
    static QString plural(qint64 n, const QString& one, const QString& other);

    // "Something went wrong": what a failed action says when the user can do
    // nothing about its cause.
    const QString& somethingWentWrong() const;

    // Replaces every "{key}" in `text` by its value; other braces stay.
    static QString fill(QString text, std::initializer_list<std::pair<QStringView, QString>> values);

    bool operator==(const AppL10n& other) const { return language_ == other.language_; }

protected:
    AppL10n(Language language, QString localeName) : language_(language), localeName_(std::move(localeName)) {}

private:
    Language language_;
    QString localeName_;
};

class AppL10nDe final : public AppL10n {
public:
    AppL10nDe() : AppL10n(Language::de, QStringLiteral("de")) {}
};

class AppL10nEn final : public AppL10n {
public:
    AppL10nEn() : AppL10n(Language::en, QStringLiteral("en")) {}
};

class AppL10nSq final : public AppL10n {
public:
    AppL10nSq() : AppL10n(Language::sq, QStringLiteral("sq")) {}
};

// The supported locales in the app's order: German, Albanian, English.
// German is the default and the fallback.
QList<QLocale> supportedLocales();

// The locale's two-letter language code ("de"; "" for the C locale).
QString languageCode(const QLocale& locale);

// True when the locale's language is German, English or Albanian.
bool isSupported(const QLocale& locale);

// The texts of the locale's language; throws std::invalid_argument naming
// the locale for any language other than German, English or Albanian.
AppL10n lookupAppL10n(const QLocale& locale);

// Resolves any locale against the supported ones: its own language when
// supported, otherwise the first supported locale, German.
QLocale resolveLocale(const QLocale& locale);
