#include "Barcode.h"

#include <QBuffer>
#include <QFont>
#include <QPainter>

#include <zint.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

struct SymbolDeleter {
    void operator()(zint_symbol *s) const { ZBarcode_Delete(s); }
};
using Symbol = std::unique_ptr<zint_symbol, SymbolDeleter>;

bool allDigits(const QString &s)
{
    return !s.isEmpty() && std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The EAN check digit is the last one: weights 3 and 1 alternate from the digit before it.
bool eanCheckDigitValid(const QString &digits)
{
    int sum = 0;
    int weight = 3;
    for (qsizetype i = digits.size() - 2; i >= 0; --i) {
        sum += (digits[i].unicode() - u'0') * weight;
        weight = weight == 3 ? 1 : 3;
    }
    return (10 - sum % 10) % 10 == digits.back().unicode() - u'0';
}

int symbologyOf(TBarcodeKind kind)
{
    return kind == TBarcodeKind::Code128 ? BARCODE_CODE128 : BARCODE_EANX_CHK;
}

// Encodes and lays out the symbol; `barHeight` in modules (0: zint's default). Null on failure,
// with zint's reason in *error.
Symbol encode(const TBarcodePlan &plan, float barHeight, QString *error = nullptr)
{
    Symbol sym(ZBarcode_Create());
    if (!sym)
        return {};
    sym->symbology = symbologyOf(plan.Kind);
    sym->input_mode = UNICODE_MODE;
    sym->output_options = BARCODE_QUIET_ZONES;
    sym->show_hrt = 1;
    if (barHeight > 0)
        sym->height = barHeight;
    const QByteArray data = plan.Text.toUtf8();
    const int rc = ZBarcode_Encode_and_Buffer_Vector(
        sym.get(), reinterpret_cast<const unsigned char *>(data.constData()), int(data.size()), 0);
    if (rc >= ZINT_ERROR || !sym->vector) {
        if (error)
            *error = QString::fromUtf8(sym->errtxt);
        return {};
    }
    return sym;
}

QString zintProblem(const QString &errtxt)
{
    if (errtxt.contains(QLatin1String("too long"), Qt::CaseInsensitive))
        return QStringLiteral("条码太长，无法生成条码图形");
    return QStringLiteral("无法生成条码图形（%1）").arg(errtxt);
}

} // namespace

TBarcodePlan PlanBarcode(const QString &text)
{
    TBarcodePlan plan;
    plan.Text = text.trimmed();
    if (plan.Text.isEmpty())
        return plan;
    if (allDigits(plan.Text) && (plan.Text.size() == 13 || plan.Text.size() == 8)) {
        if (eanCheckDigitValid(plan.Text)) {
            plan.Kind = plan.Text.size() == 13 ? TBarcodeKind::Ean13 : TBarcodeKind::Ean8;
        } else {
            plan.Kind = TBarcodeKind::Invalid;
            plan.Problem = QStringLiteral("%1 位条码的校验位不对").arg(plan.Text.size());
        }
        return plan;
    }
    // Code 128 carries the Latin-1 characters (the upper half through its shift code) and no others.
    if (std::any_of(plan.Text.begin(), plan.Text.end(), [](QChar c) { return c.unicode() > 0xFF; })) {
        plan.Kind = TBarcodeKind::Invalid;
        plan.Problem = QStringLiteral("含有条码不能表示的字符（只能是字母、数字和常用符号）");
        return plan;
    }
    plan.Kind = TBarcodeKind::Code128;
    QString error;
    if (!encode(plan, 0, &error)) {
        plan.Kind = TBarcodeKind::Invalid;
        plan.Problem = zintProblem(error);
    }
    return plan;
}

QImage RenderBarcode(const QString &text, double widthMm, double heightMm, int dpi)
{
    const TBarcodePlan plan = PlanBarcode(text);
    if (!plan.drawable() || widthMm <= 0 || heightMm <= 0 || dpi <= 0)
        return {};
    // zint lays the symbol out in its own units; the bars' height is the one free measure, so
    // it is set to give the symbol the proportions of the box it fills.
    Symbol sym = encode(plan, 0);
    if (!sym)
        return {};
    const float height0 = sym->height;
    const double w0 = sym->vector->width, h0 = sym->vector->height;
    Symbol taller = encode(plan, height0 + 10);
    if (taller) {
        const double perModule = (taller->vector->height - h0) / 10.0; // vector units per module of height
        const double wantHeight = heightMm * w0 / widthMm;              // vector units
        if (perModule > 0) {
            const double bars = height0 + (wantHeight - h0) / perModule;
            // Bars shorter than a few modules do not scan; the symbol then keeps its minimum.
            if (Symbol fitted = encode(plan, float(std::max(bars, 8.0))))
                sym = std::move(fitted);
        }
    }

    const int wpx = std::max(1, int(std::lround(widthMm / 25.4 * dpi)));
    const int hpx = std::max(1, int(std::lround(heightMm / 25.4 * dpi)));
    const zint_vector *v = sym->vector;
    // One scale for both directions keeps the digits in shape; the symbol sits centred in the box.
    const double scale = std::min(wpx / double(v->width), hpx / double(v->height));
    const double offX = (wpx - v->width * scale) / 2;
    const double offY = (hpx - v->height * scale) / 2;

    QImage image(wpx, hpx, QImage::Format_Grayscale8);
    image.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const zint_vector_rect *r = v->rectangles; r; r = r->next) {
        if (r->colour > 0 && r->colour != 7) // white (background) rectangles
            continue;
        const int x0 = int(std::lround(offX + r->x * scale));
        const int x1 = int(std::lround(offX + (r->x + r->width) * scale));
        const int y0 = int(std::lround(offY + r->y * scale));
        const int y1 = int(std::lround(offY + (r->y + r->height) * scale));
        painter.fillRect(QRect(x0, y0, std::max(1, x1 - x0), std::max(1, y1 - y0)), Qt::black);
    }
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setPen(Qt::black);
    for (const zint_vector_string *s = v->strings; s; s = s->next) {
        QFont font(QStringLiteral("DejaVu Sans Mono"));
        font.setStyleHint(QFont::Monospace);
        font.setPixelSize(std::max(1, int(std::lround(s->fsize * scale * 0.9))));
        painter.setFont(font);
        const QString str = QString::fromUtf8(reinterpret_cast<const char *>(s->text), s->length);
        const double x = offX + s->x * scale;
        const double y = offY + s->y * scale; // the baseline
        const double tw = painter.fontMetrics().horizontalAdvance(str);
        const double left = s->halign == 1 ? x : s->halign == 2 ? x - tw : x - tw / 2;
        painter.drawText(QPointF(left, y), str);
    }
    painter.end();
    return image;
}

QString BarcodeHtml(const QString &text, double widthMm, double heightMm)
{
    const QImage image = RenderBarcode(text, widthMm, heightMm);
    if (image.isNull())
        return QStringLiteral("<span class=\"barcode-text\">%1</span>").arg(text.trimmed().toHtmlEscaped());
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // Report pages are laid out at 96 dots per inch; the picture keeps its own resolution.
    constexpr double layoutDpi = 96.0;
    return QStringLiteral("<img src=\"data:image/png;base64,%1\" width=\"%2\" height=\"%3\">")
        .arg(QString::fromLatin1(png.toBase64()))
        .arg(qRound(widthMm / 25.4 * layoutDpi))
        .arg(qRound(heightMm / 25.4 * layoutDpi));
}
