/*
 * Builds ESC/POS receipt bytes and delivers them to a counter printer or cash drawer. TEscPos
 * appends commands and GB18030 text to one byte buffer in call order. EscPosReceipt lays a
 * TReceipt out line by line with PrintWidth, FitWidth and SpreadLine, so wide characters count as
 * two columns. SendRaw hands the finished buffer to a device file, a TCP socket or the lp spooler
 * client, returning the operator's message when it fails. RawReceiptPrinter and CashDrawerPort
 * turn the settings into a TRawPrinter, and OpenCashDrawer sends a lone drawer pulse through it.
 */
#include "pEscPos.h"

#include "pSysConfCls.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>

#include <unicode/ucnv.h>

#include <cmath>

namespace {

constexpr char ESC = 0x1B;
constexpr char GS = 0x1D;

// Formats to three places, then chops zeros and the dot only while a dot remains: 2.5 gives "2.5",
// 3 gives "3", and 120 gives "120", because once the dot is gone the loop stops before reaching
// the integer's own zeros.
QString quantityText(double q)
{
    // weighed goods show their grams, counted goods no decimals
    QString t = QString::number(q, 'f', 3);
    while (t.contains(u'.') && (t.endsWith(u'0') || t.endsWith(u'.')))
        t.chop(1);
    return t;
}

} // namespace

// Opens an ICU converter on each call. The buffer allows four bytes per UTF-16 unit plus four,
// since GB18030 needs at most four bytes per character, and is then cut to the count written. Any
// ICU failure falls back to Latin-1 bytes.
QByteArray ToGb18030(const QString &s)
{
    UErrorCode err = U_ZERO_ERROR;
    UConverter *conv = ucnv_open("GB18030", &err);
    if (U_FAILURE(err))
        return s.toLatin1();
    const auto *src = reinterpret_cast<const UChar *>(s.utf16());
    QByteArray out(int(s.size()) * 4 + 4, '\0');
    const int32_t n = ucnv_fromUChars(conv, out.data(), int32_t(out.size()), src, int32_t(s.size()), &err);
    ucnv_close(conv);
    if (U_FAILURE(err))
        return s.toLatin1();
    out.truncate(n);
    return out;
}

// A surrogate pair counts once, as two columns, because its low half is skipped. For example, "A中"
// gives 1 + 2 = 3.
int PrintWidth(const QString &s)
{
    int w = 0;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c.isLowSurrogate())
            continue;
        w += c.unicode() < 0x80 ? 1 : 2;
    }
    return w;
}

// Stops at the first character that would pass the limit, so half a wide character is never kept.
// "中文A" cut to 3 columns gives "中", because 文 would make 4. A high surrogate takes its low half
// along.
QString FitWidth(const QString &s, int columns)
{
    QString out;
    int w = 0;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        const bool pair = c.isHighSurrogate() && i + 1 < s.size();
        const int cw = c.unicode() < 0x80 ? 1 : 2;
        if (w + cw > columns)
            break;
        w += cw;
        out += c;
        if (pair)
            out += s.at(++i);
    }
    return out;
}

// `right` is never cut. `left` gets columns − width(right) − 1, so at least one blank stays.
// Example: "合计：" (6) and "12.50" (5) on 32 columns gives a gap of 21. When `right` alone is too
// wide, the gap stays 1 and the line runs past `columns`.
QString SpreadLine(const QString &left, const QString &right, int columns)
{
    const int rw = PrintWidth(right);
    const QString l = FitWidth(left, std::max(0, columns - rw - 1));
    const int gap = std::max(1, columns - PrintWidth(l) - rw);
    return l + QString(gap, u' ') + right;
}

TEscPos &TEscPos::init()
{
    m_bytes.append(ESC).append('@');
    return *this;
}

TEscPos &TEscPos::text(const QString &s)
{
    m_bytes.append(ToGb18030(s));
    return *this;
}

TEscPos &TEscPos::line(const QString &s)
{
    text(s);
    m_bytes.append('\n');
    return *this;
}

TEscPos &TEscPos::bold(bool on)
{
    m_bytes.append(ESC).append('E').append(char(on ? 1 : 0));
    return *this;
}

TEscPos &TEscPos::doubleSize(bool on)
{
    // 0x11 sets both the width and height multipliers of GS ! to double.
    m_bytes.append(GS).append('!').append(char(on ? 0x11 : 0x00));
    return *this;
}

TEscPos &TEscPos::center(bool on)
{
    m_bytes.append(ESC).append('a').append(char(on ? 1 : 0));
    return *this;
}

TEscPos &TEscPos::feed(int lines)
{
    // The count goes out as a single byte, hence the clamp to 0–255.
    m_bytes.append(ESC).append('d').append(char(std::clamp(lines, 0, 255)));
    return *this;
}

TEscPos &TEscPos::cut()
{
    m_bytes.append(GS).append('V').append(char(66)).append(char(0));
    return *this;
}

TEscPos &TEscPos::drawer(int pin)
{
    // Only pin == 1 selects the second pin; every other value selects the first. The two timing
    // bytes are in 2 ms units: 25 gives 50 ms on and 250 gives 500 ms off.
    m_bytes.append(ESC).append('p').append(char(pin == 1 ? 1 : 0)).append(char(25)).append(char(250));
    return *this;
}

QByteArray EscPosReceipt(const TReceipt &r, int columns, bool openDrawer)
{
    // Any width under 48 is laid out at 32 columns.
    const int cols = columns >= 48 ? 48 : 32;
    const QString rule(cols, u'-');
    TEscPos p;
    p.init();
    if (openDrawer)
        p.drawer();
    p.center(true);
    if (!r.Title.isEmpty()) {
        p.doubleSize(true);
        // double size halves the line
        for (const QString &t : r.Title)
            p.line(FitWidth(t, cols / 2));
        p.doubleSize(false);
    }
    if (r.Return)
        p.bold(true).line(QStringLiteral("退货单")).bold(false);
    p.center(false);
    p.line(QStringLiteral("单号：") + r.BillNo);
    p.line(QStringLiteral("时间：") + r.Date);
    if (!r.Operator.isEmpty())
        p.line(QStringLiteral("收银员：") + r.Operator);
    if (!r.Member.isEmpty())
        p.line(QStringLiteral("会员：") + r.Member);
    p.line(rule);
    for (const TReceiptLine &l : r.Lines) {
        const QString qty = quantityText(l.Quantity) + l.Unit + QStringLiteral(" x ") + l.Price.toFixed(2);
        // On a 48-column roll, the name and the quantity share one line when, with two blanks,
        // they fit in 30 columns, leaving the rest for the amount. Example: a name 10 wide and "2瓶
        // x 3.50" (10) gives 22, so one line, with the name cut to 19. Otherwise the name gets its
        // own line and the quantity is indented below it.
        if (cols >= 48 && PrintWidth(l.Name) + PrintWidth(qty) + 2 <= 30) {
            // a wide roll: name and quantity on one line
            p.line(SpreadLine(FitWidth(l.Name, 30 - PrintWidth(qty) - 1) + u' ' + qty, l.Amount.toFixed(2), cols));
        } else {
            p.line(FitWidth(l.Name, cols));
            p.line(SpreadLine(QStringLiteral("  ") + qty, l.Amount.toFixed(2), cols));
        }
    }
    p.line(rule);
    p.bold(true).line(SpreadLine(QStringLiteral("合计："), r.Total.toFixed(2), cols)).bold(false);
    if (!r.Discount.isZero())
        p.line(SpreadLine(QStringLiteral("优惠："), r.Discount.toFixed(2), cols));
    p.bold(true).line(SpreadLine(QStringLiteral("应收："), r.Due.toFixed(2), cols)).bold(false);
    for (const TReceiptPaid &paid : r.Paid)
        p.line(SpreadLine(paid.Name + QStringLiteral("："), paid.Amount.toFixed(2), cols));
    p.line(SpreadLine(QStringLiteral("实收："), r.Tendered.toFixed(2), cols));
    p.line(SpreadLine(QStringLiteral("找零："), r.Change.toFixed(2), cols));
    p.line(rule);
    p.center(true);
    for (const QString &f : r.Footer)
        p.line(FitWidth(f, cols));
    p.center(false);
    p.feed(3).cut();
    return p.bytes();
}

std::optional<TRefusal> CheckRawQueue(const QString &queue)
{
    // The first character excludes "-" and ".", and the name is at most 127 characters; the text
    // is trimmed before the check.
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9_.-]{0,126}$"));
    const QString q = queue.trimmed();
    if (q.isEmpty())
        return TRefusal{QStringLiteral("请输入小票打印机的打印队列名称！"), QStringLiteral("PosPrinterQueue")};
    if (!name.match(q).hasMatch())
        return TRefusal{QStringLiteral("打印队列名称“%1”不正确：只能由字母、数字、“_”、“-”和“.”组成，且不能以“-”或“.”开头！").arg(q),
                        QStringLiteral("PosPrinterQueue")};
    return std::nullopt;
}

namespace {

// The spooler's own client takes the job: it knows the queue's device and its permissions.
std::optional<QString> sendToQueue(const TRawPrinter &printer, const QByteArray &bytes)
{
    // The name is checked again here, since the queue reaches lp as an argument without a shell.
    if (const auto refused = CheckRawQueue(printer.Queue))
        return refused->message;
    const QString queue = printer.Queue.trimmed();
    QProcess lp;
    lp.setProgram(QStringLiteral("lp"));
    lp.setArguments({QStringLiteral("-d"), queue, QStringLiteral("-o"), QStringLiteral("raw")});
    lp.start();
    if (!lp.waitForStarted(printer.TimeoutMs))
        return QStringLiteral("无法运行打印命令 lp（需要安装 CUPS 客户端）：%1").arg(lp.errorString());
    lp.write(bytes);
    // Closing the write channel lets lp see the end of the job on its standard input.
    lp.closeWriteChannel();
    if (!lp.waitForFinished(printer.TimeoutMs)) {
        // On a timeout, lp is killed and given up to a second to exit before the refusal is
        // returned.
        lp.kill();
        lp.waitForFinished(1000);
        return QStringLiteral("打印队列 %1 没有及时接受小票").arg(queue);
    }
    if (lp.exitStatus() != QProcess::NormalExit || lp.exitCode() != 0) {
        // lp's own error output is reported, or the process error text when lp wrote nothing.
        const QString why = QString::fromLocal8Bit(lp.readAllStandardError()).trimmed();
        return QStringLiteral("打印队列 %1 没有接受小票：%2").arg(queue, why.isEmpty() ? lp.errorString() : why);
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> SendRaw(const TRawPrinter &printer, const QByteArray &bytes)
{
    // Any kind other than ToQueue or ToDevice is sent over the network.
    if (printer.Kind == TRawPrinter::ToQueue)
        return sendToQueue(printer, bytes);
    if (printer.Kind == TRawPrinter::ToDevice) {
        QFile f(printer.Device);
        if (printer.Device.trimmed().isEmpty())
            return QStringLiteral("没有设置小票打印机的设备文件");
        // The device is opened unbuffered in append mode; a short write counts as a failure.
        if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
            return QStringLiteral("打不开打印机设备 %1：%2").arg(printer.Device, f.errorString());
        if (f.write(bytes) != bytes.size())
            return QStringLiteral("写入打印机设备 %1 失败：%2").arg(printer.Device, f.errorString());
        return std::nullopt;
    }
    if (printer.Host.trimmed().isEmpty())
        return QStringLiteral("没有设置网络打印机的地址");
    QTcpSocket s;
    s.connectToHost(printer.Host.trimmed(), quint16(printer.Port));
    if (!s.waitForConnected(printer.TimeoutMs))
        return QStringLiteral("连接打印机 %1:%2 失败：%3").arg(printer.Host).arg(printer.Port).arg(s.errorString());
    qint64 left = bytes.size();
    const char *data = bytes.constData();
    // Each pass writes what is left from the current offset, then waits. A failed wait is an error
    // only while bytes are still pending.
    while (left > 0) {
        const qint64 n = s.write(data + (bytes.size() - left), left);
        if (n < 0)
            return QStringLiteral("发送到打印机失败：%1").arg(s.errorString());
        left -= n;
        if (!s.waitForBytesWritten(printer.TimeoutMs) && s.bytesToWrite() > 0)
            return QStringLiteral("发送到打印机超时：%1").arg(s.errorString());
    }
    // Drains the socket's buffer before disconnecting, then waits for the close to finish.
    while (s.bytesToWrite() > 0)
        if (!s.waitForBytesWritten(printer.TimeoutMs))
            return QStringLiteral("发送到打印机超时：%1").arg(s.errorString());
    s.disconnectFromHost();
    if (s.state() != QAbstractSocket::UnconnectedState)
        s.waitForDisconnected(printer.TimeoutMs);
    return std::nullopt;
}

std::optional<TRawPrinter> RawReceiptPrinter(const TSysConfCls &c)
{
    TRawPrinter p;
    // Device, host and queue are trimmed, and the port is taken as set; any other printing way
    // gives nullopt.
    switch (c.PosPrinterWay()) {
    case TSysConfCls::PrintToDevice:
        p.Kind = TRawPrinter::ToDevice;
        p.Device = c.PosPrinterDevice().trimmed();
        return p;
    case TSysConfCls::PrintToNetwork:
        p.Kind = TRawPrinter::ToNetwork;
        p.Host = c.PosPrinterHost().trimmed();
        p.Port = c.PosPrinterPort();
        return p;
    case TSysConfCls::PrintToQueue:
        p.Kind = TRawPrinter::ToQueue;
        p.Queue = c.PosPrinterQueue().trimmed();
        return p;
    default:
        return std::nullopt;
    }
}

std::optional<TRawPrinter> CashDrawerPort(const TSysConfCls &c)
{
    if (!c.UseMoneyBox())
        return std::nullopt;
    // A set MoneyBoxFile takes precedence over the receipt printer.
    if (!c.MoneyBoxFile().trimmed().isEmpty()) {
        TRawPrinter p;
        p.Kind = TRawPrinter::ToDevice;
        p.Device = c.MoneyBoxFile().trimmed();
        return p;
    }
    return RawReceiptPrinter(c);
}

std::optional<QString> OpenCashDrawer(const TSysConfCls &c)
{
    const auto port = CashDrawerPort(c);
    // The two messages tell a disabled drawer apart from an enabled drawer with no connection.
    if (!port)
        return c.UseMoneyBox() ? QStringLiteral("钱箱没有可用的连接：请在系统设置中设置钱箱设备文件，或用直连方式的小票打印机")
                               : QStringLiteral("没有启用钱箱，请在系统设置的“外部设备”中设置");
    TEscPos p;
    // MoneyBoxPort 2 selects drawer pin 1; any other value selects pin 0.
    p.drawer(c.MoneyBoxPort() == 2 ? 1 : 0);
    return SendRaw(*port, p.bytes());
}
