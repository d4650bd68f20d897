#pragma once
// Counter printers driven directly: the few ESC/POS commands a receipt needs, the receipt laid
// out in 32 or 48 columns, and the raw bytes sent to a device file, a printer's raw TCP port or
// the system's print spooler as a raw job.
// Text goes out in GB18030, where a Chinese character is two columns wide.
#include "Money.h"
#include "pRefusal.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class TEscPos {
public:
    TEscPos &init();                 // ESC @
    TEscPos &text(const QString &s); // GB18030, no line end
    TEscPos &line(const QString &s = {});
    TEscPos &bold(bool on);          // ESC E n
    TEscPos &doubleSize(bool on);    // GS ! n
    TEscPos &center(bool on);        // ESC a n
    TEscPos &feed(int lines);        // ESC d n
    TEscPos &cut();                  // GS V 66 0: feed to the cutter, then a partial cut
    // ESC p m t1 t2: a pulse on the drawer's pin (0: pin 2, 1: pin 5), 50 ms on, 500 ms off.
    TEscPos &drawer(int pin = 0);
    const QByteArray &bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// GB18030 bytes of a text (a character it cannot hold becomes "?").
QByteArray ToGb18030(const QString &s);
// Columns a text takes on the printer: one for ASCII, two for anything else.
int PrintWidth(const QString &s);
// The text cut to `columns` without splitting a wide character.
QString FitWidth(const QString &s, int columns);
// `left` and `right` on one line of `columns`, the gap filled with blanks; `left` is cut when
// both do not fit.
QString SpreadLine(const QString &left, const QString &right, int columns);

struct TReceiptLine {
    QString Name;
    double Quantity = 0;
    QString Unit;
    Money Price; // the unit price sold at
    Money Amount;
};

struct TReceiptPaid {
    QString Name;
    Money Amount;
};

struct TReceipt {
    QStringList Title; // lines in double size, centred
    QString BillNo;
    QString Date;
    QString Operator;  // empty: not printed
    QString Member;    // empty: not printed
    QList<TReceiptLine> Lines;
    Money Total;       // the goods' amount
    Money Discount;
    Money Due;
    QList<TReceiptPaid> Paid;
    Money Tendered;
    Money Change;
    QStringList Footer;
    bool Return = false;
};

// The receipt as ESC/POS bytes for a printer of `columns` (32 or 48), ending in a cut; with
// `openDrawer` the drawer pulse goes first, so the drawer opens while the receipt prints.
QByteArray EscPosReceipt(const TReceipt &receipt, int columns, bool openDrawer);

// Where raw bytes go.
struct TRawPrinter {
    enum Way { ToDevice, ToNetwork, ToQueue } Kind = ToDevice;
    QString Device;       // a device file such as /dev/usb/lp0, or any file
    QString Host;
    int Port = 9100;
    QString Queue;        // a print queue of the spooler, handed the bytes by `lp -d <queue> -o raw`
    int TimeoutMs = 3000;
};
// A print queue's name as the spooler's queues are named: letters, digits, "_", "-" and ".",
// not starting with "-" or "." (it goes to lp as an argument, never through a shell).
std::optional<TRefusal> CheckRawQueue(const QString &queue);
// Sends the bytes; nullopt when all were taken, else why not, in the operator's words.
std::optional<QString> SendRaw(const TRawPrinter &printer, const QByteArray &bytes);

class TSysConfCls;
// The receipt printer the settings drive directly; nullopt when receipts go through the report layer.
std::optional<TRawPrinter> RawReceiptPrinter(const TSysConfCls &c);
// Where the drawer's pulse goes: the device file MoneyBoxFile when set, else the receipt printer
// the drawer hangs on; nullopt when the drawer is not used (UseMoneyBox) or has no way.
std::optional<TRawPrinter> CashDrawerPort(const TSysConfCls &c);
// Sends the pulse; nullopt when it went, else why not.
std::optional<QString> OpenCashDrawer(const TSysConfCls &c);
