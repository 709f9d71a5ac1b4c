/*
 * Fills the label set of the PDF preview, including the nested group for its save dialog, by
 * picking German, English or Albanian for each text.
 */
#include "features/print/pdf_preview_texts.h"

using namespace Qt::StringLiterals;

// The result is a snapshot, so after a change of language the caller has to build a new one and
// hand it to the preview.
pdf::PreviewTexts pdfPreviewTexts(const AppL10n& l10n) {
    pdf::PreviewTexts t;
    t.print = l10n.pick(u"Drucken"_s, u"Print"_s, u"Printo"_s);
    t.share = l10n.pick(u"Teilen"_s, u"Share"_s, u"Shpërndaj"_s);
    t.error = l10n.somethingWentWrong();
    t.preview = l10n.pick(u"Vorschau"_s, u"Preview"_s, u"Parapamje"_s);
    t.save.title = l10n.pick(u"PDF speichern"_s, u"Save PDF"_s, u"Ruaj PDF-në"_s);
    t.save.save = l10n.pick(u"Speichern"_s, u"Save"_s, u"Ruaj"_s);
    t.save.cancel = l10n.pick(u"Abbrechen"_s, u"Cancel"_s, u"Anulo"_s);
    t.save.fileName = l10n.pick(u"Dateiname:"_s, u"File name:"_s, u"Emri i skedarit:"_s);
    t.save.fileType = l10n.pick(u"Dateityp:"_s, u"File type:"_s, u"Lloji i skedarit:"_s);
    t.save.lookIn = l10n.pick(u"Suchen in:"_s, u"Look in:"_s, u"Kërko në:"_s);
    return t;
}
