#pragma once
// Barcodes on labels and documents, drawn by zint. A 13-digit number with a valid check digit
// becomes an EAN-13 symbol, an 8-digit one an EAN-8 symbol, any other text Code 128. A number
// that only looks like an EAN (8 or 13 digits, wrong check digit) is refused rather than printed
// as Code 128: the digits are almost certainly mistyped, and a label that scans to a number
// the goods do not carry is worse than none.
//
// Symbols are painted from zint's vector output at print resolution, each bar edge on a whole
// device pixel, so the bars keep their widths on paper; the human-readable digits are drawn
// with a real font under the bars.
#include "corepack_global.h"

#include <QImage>
#include <QString>

enum class TBarcodeKind {
    None,    // empty text: nothing to draw
    Ean13,
    Ean8,
    Code128,
    Invalid, // cannot be encoded: see TBarcodePlan::Problem
};

struct COREPACK_EXPORT TBarcodePlan {
    TBarcodeKind Kind = TBarcodeKind::None;
    QString Text;    // the trimmed text that is encoded
    QString Problem; // why it cannot be encoded, in the operator's words
    bool drawable() const { return Kind == TBarcodeKind::Ean13 || Kind == TBarcodeKind::Ean8 || Kind == TBarcodeKind::Code128; }
};

// Which symbol a text becomes, or why none.
COREPACK_EXPORT TBarcodePlan PlanBarcode(const QString &text);

// The symbol with its quiet zones and digits, `widthMm` x `heightMm`, at `dpi` dots per
// inch on white. A null image when the text is not drawable.
COREPACK_EXPORT QImage RenderBarcode(const QString &text, double widthMm, double heightMm, int dpi = 600);

// An <img> of the symbol sized `widthMm` x `heightMm` for a report page (the picture itself at
// 600 dpi, inline as PNG), or the text itself in a <span class="barcode-text"> when it cannot
// be drawn. `text` is plain (not HTML-escaped).
COREPACK_EXPORT QString BarcodeHtml(const QString &text, double widthMm, double heightMm);
