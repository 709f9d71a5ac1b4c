#pragma once

// What the user reads of texts that Qt interprets before showing them.

#include <QString>
#include <QTextDocument>

namespace testing_support {

// A tooltip as it shows: Qt reads one that looks like markup as rich text.
inline QString shownToolTip(const QString& tip) {
    if (!Qt::mightBeRichText(tip)) return tip;
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText();
}

// A button or menu text as it shows: "&&" is one "&", a single "&" only
// marks the shortcut letter after it.
inline QString shownButtonText(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size()) ++i;
        else if (text[i] == u'&') continue;
        out += text[i];
    }
    return out;
}

}  // namespace testing_support
