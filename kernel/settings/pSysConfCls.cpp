/*
 * Maps each workstation setting onto a typed field and moves it between that field and the "setup"
 * section through TIniFile. forEachKey is the one walk over all keys: the constructor passes a
 * callback that assigns defaults, LoadSet one that reads each key after a Reload, and SaveSet one
 * that writes each field after a Reload and then calls UpdateFile. The overloaded readKey and
 * writeKey helpers pick the typed TIniFile call from the field's type, so a field's type decides
 * how its text is parsed and formatted. PosUseStorageID goes through a separate callback that only
 * SaveSet fills in. ReceiptTitleLines and ScaleLayouts derive their results from the loaded
 * fields.
 */
#include "pSysConfCls.h"

#include <QDir>
#include <QFileInfo>

#include <type_traits>

namespace {

const QString Section = QStringLiteral("setup");
const QString PosUseStorageIDKey = QStringLiteral("PosUseStorageID");

// Overload resolution on the type of def picks the reader; because LoadSet insists def has the
// field's own type, a bool field always goes through ReadBool, where any non-zero integer counts
// as true.
bool readKey(const TIniFile &ini, const QString &key, bool def)
{
    return ini.ReadBool(Section, key, def);
}

int readKey(const TIniFile &ini, const QString &key, int def)
{
    return ini.ReadInteger(Section, key, def);
}

double readKey(const TIniFile &ini, const QString &key, double def)
{
    return ini.ReadFloat(Section, key, def);
}

QString readKey(const TIniFile &ini, const QString &key, const QString &def)
{
    return ini.ReadString(Section, key, def);
}

// Same scheme as the readers: the field's type picks WriteBool ("1" or "0"), WriteInteger,
// WriteFloat or WriteString.
void writeKey(TIniFile &ini, const QString &key, bool value)
{
    ini.WriteBool(Section, key, value);
}

void writeKey(TIniFile &ini, const QString &key, int value)
{
    ini.WriteInteger(Section, key, value);
}

void writeKey(TIniFile &ini, const QString &key, double value)
{
    ini.WriteFloat(Section, key, value);
}

void writeKey(TIniFile &ini, const QString &key, const QString &value)
{
    ini.WriteString(Section, key, value);
}

} // namespace

// The one list of keys, in file order, with their defaults. The trailing blanks in some names
// are deliberate.
template <class KeyFn, class StorageFn>
void TSysConfCls::forEachKey(KeyFn &&key, StorageFn &&posUseStorageID)
{
    // Each call hands over the exact key name (TIniFile keeps a trailing blank as part of the
    // key), a reference to the field and a default whose type must equal the field's type, because
    // that type selects the reader and writer.
    key(QStringLiteral("PosMergeSameGoods"), FPosMergeSameGoods, false);
    key(QStringLiteral("PosDspPlayMemMemo"), FPosDspPlayMemMemo, true);
    key(QStringLiteral("PosDspPrivMoney "), FPosDspPrivMoney, true);
    key(QStringLiteral("PosHandselHint "), FPosHandselHint, true);
    key(QStringLiteral("PosMemArrearsHint "), FPosMemArrearsHint, true);
    key(QStringLiteral("AllowArrearsReckon "), FAllowArrearsReckon, false);
    key(QStringLiteral("AllowZeroStorageSale "), FAllowZeroStorageSale, false);
    key(QStringLiteral("PrintDspOperName "), FPrintDspOperName, true);
    key(QStringLiteral("ChangeToFill"), FChangeToFill, true);
    key(QStringLiteral("RemainDefPay"), FRemainDefPay, true);
    key(QStringLiteral("PosMustStaff"), FPosMustStaff, false);
    key(QStringLiteral("PosWindowEmbed"), FPosWindowEmbed, true);
    key(QStringLiteral("PosFullScreen"), FPosFullScreen, false);
    key(QStringLiteral("UseMemLastPrice"), FUseMemLastPrice, true);
    key(QStringLiteral("OpenInEmbed"), FOpenInEmbed, false);
    // The storage ID sits here in the walk but has its own callback, so the constructor and
    // LoadSet leave FPosUseStorageID alone and only SaveSet writes it.
    posUseStorageID();
    key(QStringLiteral("LocalFlag"), FLocalFlag, QStringLiteral("01"));
    key(QStringLiteral("PosTitle"), FPosTitle, QStringLiteral("朗鸥商超管理系统"));
    key(QStringLiteral("SaleIntegral"), FSaleIntegral, true);
    key(QStringLiteral("NMoneyToOne"), FNMoneyToOne, 1.0);
    key(QStringLiteral("MemBirthdayDbl"), FMemBirthdayDbl, true);
    key(QStringLiteral("MemIntro"), FMemIntro, false);
    key(QStringLiteral("MemIntroIntegral"), FMemIntroIntegral, 1);
    key(QStringLiteral("MemBirthdayHint"), FMemBirthdayHint, false);
    key(QStringLiteral("MemBirthdayHintDays"), FMemBirthdayHintDays, 1);
    key(QStringLiteral("MemSaleBirthdayHint"), FMemSaleBirthdayHint, false);
    key(QStringLiteral("CurrencyDecimal"), FCurrencyDecimal, 2);
    key(QStringLiteral("AmountDecimal"), FAmountDecimal, 2);
    key(QStringLiteral("PrinterName"), FPrinterName, QString());
    key(QStringLiteral("PosSmallTitle"), FPosSmallTitle, QStringLiteral("欢迎光临本店/电话：0000-0000000"));
    key(QStringLiteral("PosSmallFooter"), FPosSmallFooter, QStringLiteral("谢谢惠顾！"));
    key(QStringLiteral("PosPrintStyle"), FPosPrintStyle, 0);
    key(QStringLiteral("PosPrintCount"), FPosPrintCount, 1);
    key(QStringLiteral("PosReckonPrint"), FPosReckonPrint, false);
    key(QStringLiteral("PosReckonBox"), FPosReckonBox, false);
    key(QStringLiteral("UseMoneyBox"), FUseMoneyBox, false);
    key(QStringLiteral("MoneyBoxType"), FMoneyBoxType, 1);
    key(QStringLiteral("MoneyBoxPort"), FMoneyBoxPort, 1);
    key(QStringLiteral("MoneyBoxFile"), FMoneyBoxFile, QString());
    key(QStringLiteral("UseLedDsp"), FUseLedDsp, false);
    key(QStringLiteral("BaudRate"), FBaudRate, 2400);
    key(QStringLiteral("LedDspPort"), FLedDspPort, 1);
    key(QStringLiteral("UseRemoteQuery"), FUseRemoteQuery, false);
    key(QStringLiteral("RemoteQueryPort"), FRemoteQueryPort, 999);
    // This default depends on the ini file's location, so it is worked out on each walk; for
    // example, /opt/pos/setup.ini gives /opt/pos/dbbak.
    key(QStringLiteral("DBBackDirectory"), FDBBackDirectory, defaultBackupDirectory());
    key(QStringLiteral("SysExitIdx"), FSysExitIdx, 1);
    key(QStringLiteral("UseMulUnit"), FUseMulUnit, false);
    key(QStringLiteral("UseDZC"), FUseDZC, false);
    key(QStringLiteral("DZCMode"), FDZCMode, 0);
    key(QStringLiteral("DZCGoodsBarLen"), FDZCGoodsBarLen, 5);
    key(QStringLiteral("DZCModeLen"), FDZCModeLen, 5);
    key(QStringLiteral("DZCModeZsw "), FDZCModeZsw, 3);
    key(QStringLiteral("DZCModeXsw"), FDZCModeXsw, 2);
    key(QStringLiteral("DZCBarCodeFlag"), FDZCBarCodeFlag, QStringLiteral("99"));
    key(QStringLiteral("BackupKeepDays"), FBackupKeepDays, 7);
    key(QStringLiteral("BackupKeepWeeks"), FBackupKeepWeeks, 5);
    key(QStringLiteral("BackupKeepMonths"), FBackupKeepMonths, 12);
    key(QStringLiteral("DZCLayouts"), FDZCLayouts, QString());
    key(QStringLiteral("PosPrinterWay"), FPosPrinterWay, 0);
    key(QStringLiteral("PosPrinterDevice"), FPosPrinterDevice, QStringLiteral("/dev/usb/lp0"));
    key(QStringLiteral("PosPrinterHost"), FPosPrinterHost, QString());
    key(QStringLiteral("PosPrinterPort"), FPosPrinterPort, 9100);
    key(QStringLiteral("PosPrinterColumns"), FPosPrinterColumns, 32);
    key(QStringLiteral("PosCustomerWindow"), FPosCustomerWindow, false);
    key(QStringLiteral("PosPrinterQueue"), FPosPrinterQueue, QString());
}

// FIni is built first, but the fields only take their defaults here; the file's values arrive with
// LoadSet. The empty second callback leaves FPosUseStorageID empty.
TSysConfCls::TSysConfCls(const QString &iniFileName)
    : FIni(iniFileName)
{
    forEachKey([](const QString &, auto &field, const auto &def) { field = def; }, [] {});
}

QString TSysConfCls::defaultBackupDirectory() const
{
    // absolutePath resolves a relative file name against the current directory, and cleanPath
    // tidies the joined path.
    return QDir::cleanPath(QFileInfo(FIni.FileName()).absolutePath() + QStringLiteral("/dbbak"));
}

bool TSysConfCls::LoadSet()
{
    // A failed Reload leaves an empty copy in memory, so the walk below still runs and every field
    // falls back to its default.
    const bool ok = FIni.Reload();
    forEachKey(
        [this](const QString &name, auto &field, const auto &def) {
            // Stops a default such as 0 being given for a bool field or 1 for a double field;
            // otherwise the default's type would choose the reader and the assignment would
            // convert without warning.
            static_assert(std::is_same_v<std::remove_cvref_t<decltype(field)>,
                                         std::remove_cvref_t<decltype(def)>>,
                          "a default must have the type of its field");
            field = readKey(FIni, name, def);
        },
        [] {});
    return ok;
}

bool TSysConfCls::SaveSet()
{
    // Other libraries and modules write to the same file; start from what is on disk now so that
    // their sections and keys are not overwritten with an old copy.
    if (!FIni.Reload())
        return false;
    // The default is ignored here: every field's current value is written, including values that
    // equal their defaults.
    forEachKey([this](const QString &name, auto &field, const auto &) { writeKey(FIni, name, field); },
               [this] {
                   // If no caller has set the storage ID, the value just reloaded from the file is
                   // written back unchanged. If the key is also missing from the file, the empty
                   // field is written.
                   const QString value = FPosUseStorageIDAssigned
                       ? FPosUseStorageID
                       : FIni.ReadString(Section, PosUseStorageIDKey, FPosUseStorageID);
                   FIni.WriteString(Section, PosUseStorageIDKey, value);
               });
    // Only this step touches the disk; on failure the old file stays in place and ErrorString
    // gives the reason.
    return FIni.UpdateFile();
}

QStringList TSysConfCls::ReceiptTitleLines() const
{
    // An empty title gives no lines instead of the single empty entry that split would return.
    if (FPosSmallTitle.isEmpty())
        return {};
    // For example, "A/B" gives "A" and "B"; empty parts are kept, so "A//B" gives an empty middle
    // line.
    return FPosSmallTitle.split(u'/');
}

QList<TScaleLayout> TSysConfCls::ScaleLayouts() const
{
    // The layout keys are ignored while UseDZC is off, whatever they hold.
    if (!FUseDZC)
        return {};
    // A non-blank DZCLayouts replaces the single-layout keys completely.
    if (!FDZCLayouts.trimmed().isEmpty())
        return ParseScaleLayouts(FDZCLayouts);
    TScaleLayout l;
    // For example, "21, 22" becomes the prefixes "21" and "22"; empty parts between commas are
    // skipped.
    for (const QString &p : FDZCBarCodeFlag.split(u',', Qt::SkipEmptyParts))
        l.Prefixes << p.trimmed();
    l.CodeDigits = FDZCGoodsBarLen;
    l.ValueDigits = FDZCModeLen;
    // A DZCMode from 0 to 2 maps directly onto TScaleValueKind; any other value, such as 5 or -1,
    // falls back to Weight.
    l.Kind = FDZCMode >= 0 && FDZCMode <= 2 ? TScaleValueKind(FDZCMode) : TScaleValueKind::Weight;
    // A true result from CheckScaleLayouts rejects the layout built here, so the caller gets no
    // layouts at all rather than one that misreads codes.
    if (CheckScaleLayouts({l}))
        return {}; // the single-layout keys do not describe a code the scales print
    return {l};
}
