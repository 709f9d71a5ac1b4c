#pragma once

#include "core/l10n/app_l10n.h"
#include "pdf/pdf_preview.h"

// The texts of the PDF preview and of its save dialog in the language of `l10n`.
pdf::PreviewTexts pdfPreviewTexts(const AppL10n& l10n);
