#pragma once

#include "pIniFile.h"
#include "pScaleBarcode.h"

#include <QString>
#include <QStringList>

// The workstation settings kept in setup.ini in the program folder, section "setup".
//
// Every library owns one of these (the kernel is linked into each of them), loads it at start-up
// and again whenever another part of the program has saved new settings. Each key is held in a
// typed field with a default for a missing key or a value that does not parse. Several key names
// end in a blank; they are read and written with that blank, as the other modules sharing the file
// expect.
class TSysConfCls
{
public:
    // iniFileName is AppPath + "setup.ini"; the file need not exist. Fields start at their defaults.
    explicit TSysConfCls(const QString &iniFileName);

    // Reads every key from the file as it is now. Returns false when the file exists but cannot
    // be read; every field then holds its default, as for a missing file.
    bool LoadSet();
    // Writes every field into the file, keeping its other sections, keys and comments.
    // Returns false when the file could not be read or written; ErrorString() tells why.
    bool SaveSet();
    QString ErrorString() const { return FIni.ErrorString(); }
    const QString &FileName() const { return FIni.FileName(); }

    // The receipt header, one entry per printed line: "/" in PosSmallTitle starts a new line.
    QStringList ReceiptTitleLines() const;

    bool PosMergeSameGoods() const { return FPosMergeSameGoods; }
    void setPosMergeSameGoods(bool v) { FPosMergeSameGoods = v; }
    bool PosDspPlayMemMemo() const { return FPosDspPlayMemMemo; }
    void setPosDspPlayMemMemo(bool v) { FPosDspPlayMemMemo = v; }
    bool PosDspPrivMoney() const { return FPosDspPrivMoney; }
    void setPosDspPrivMoney(bool v) { FPosDspPrivMoney = v; }
    bool PosHandselHint() const { return FPosHandselHint; }
    void setPosHandselHint(bool v) { FPosHandselHint = v; }
    bool PosMemArrearsHint() const { return FPosMemArrearsHint; }
    void setPosMemArrearsHint(bool v) { FPosMemArrearsHint = v; }
    bool AllowArrearsReckon() const { return FAllowArrearsReckon; }
    void setAllowArrearsReckon(bool v) { FAllowArrearsReckon = v; }
    bool AllowZeroStorageSale() const { return FAllowZeroStorageSale; }
    void setAllowZeroStorageSale(bool v) { FAllowZeroStorageSale = v; }
    bool PrintDspOperName() const { return FPrintDspOperName; }
    void setPrintDspOperName(bool v) { FPrintDspOperName = v; }
    bool ChangeToFill() const { return FChangeToFill; }
    void setChangeToFill(bool v) { FChangeToFill = v; }
    bool RemainDefPay() const { return FRemainDefPay; }
    void setRemainDefPay(bool v) { FRemainDefPay = v; }
    bool PosMustStaff() const { return FPosMustStaff; }
    void setPosMustStaff(bool v) { FPosMustStaff = v; }
    bool PosWindowEmbed() const { return FPosWindowEmbed; }
    void setPosWindowEmbed(bool v) { FPosWindowEmbed = v; }
    bool PosFullScreen() const { return FPosFullScreen; }
    void setPosFullScreen(bool v) { FPosFullScreen = v; }
    bool UseMemLastPrice() const { return FUseMemLastPrice; }
    void setUseMemLastPrice(bool v) { FUseMemLastPrice = v; }
    bool OpenInEmbed() const { return FOpenInEmbed; }
    void setOpenInEmbed(bool v) { FOpenInEmbed = v; }
    const QString &LocalFlag() const { return FLocalFlag; }
    void setLocalFlag(const QString &v) { FLocalFlag = v; }
    const QString &PosTitle() const { return FPosTitle; }
    void setPosTitle(const QString &v) { FPosTitle = v; }
    bool SaleIntegral() const { return FSaleIntegral; }
    void setSaleIntegral(bool v) { FSaleIntegral = v; }
    double NMoneyToOne() const { return FNMoneyToOne; }
    void setNMoneyToOne(double v) { FNMoneyToOne = v; }
    bool MemBirthdayDbl() const { return FMemBirthdayDbl; }
    void setMemBirthdayDbl(bool v) { FMemBirthdayDbl = v; }
    bool MemIntro() const { return FMemIntro; }
    void setMemIntro(bool v) { FMemIntro = v; }
    int MemIntroIntegral() const { return FMemIntroIntegral; }
    void setMemIntroIntegral(int v) { FMemIntroIntegral = v; }
    bool MemBirthdayHint() const { return FMemBirthdayHint; }
    void setMemBirthdayHint(bool v) { FMemBirthdayHint = v; }
    int MemBirthdayHintDays() const { return FMemBirthdayHintDays; }
    void setMemBirthdayHintDays(int v) { FMemBirthdayHintDays = v; }
    bool MemSaleBirthdayHint() const { return FMemSaleBirthdayHint; }
    void setMemSaleBirthdayHint(bool v) { FMemSaleBirthdayHint = v; }
    int CurrencyDecimal() const { return FCurrencyDecimal; }
    void setCurrencyDecimal(int v) { FCurrencyDecimal = v; }
    int AmountDecimal() const { return FAmountDecimal; }
    void setAmountDecimal(int v) { FAmountDecimal = v; }
    const QString &PrinterName() const { return FPrinterName; }
    void setPrinterName(const QString &v) { FPrinterName = v; }
    const QString &PosSmallTitle() const { return FPosSmallTitle; }
    void setPosSmallTitle(const QString &v) { FPosSmallTitle = v; }
    const QString &PosSmallFooter() const { return FPosSmallFooter; }
    void setPosSmallFooter(const QString &v) { FPosSmallFooter = v; }
    int PosPrintStyle() const { return FPosPrintStyle; }
    void setPosPrintStyle(int v) { FPosPrintStyle = v; }
    int PosPrintCount() const { return FPosPrintCount; }
    void setPosPrintCount(int v) { FPosPrintCount = v; }
    bool PosReckonPrint() const { return FPosReckonPrint; }
    void setPosReckonPrint(bool v) { FPosReckonPrint = v; }
    bool PosReckonBox() const { return FPosReckonBox; }
    void setPosReckonBox(bool v) { FPosReckonBox = v; }
    bool UseMoneyBox() const { return FUseMoneyBox; }
    void setUseMoneyBox(bool v) { FUseMoneyBox = v; }
    int MoneyBoxType() const { return FMoneyBoxType; }
    void setMoneyBoxType(int v) { FMoneyBoxType = v; }
    int MoneyBoxPort() const { return FMoneyBoxPort; }
    void setMoneyBoxPort(int v) { FMoneyBoxPort = v; }
    const QString &MoneyBoxFile() const { return FMoneyBoxFile; }
    void setMoneyBoxFile(const QString &v) { FMoneyBoxFile = v; }
    bool UseLedDsp() const { return FUseLedDsp; }
    void setUseLedDsp(bool v) { FUseLedDsp = v; }
    int BaudRate() const { return FBaudRate; }
    void setBaudRate(int v) { FBaudRate = v; }
    int LedDspPort() const { return FLedDspPort; }
    void setLedDspPort(int v) { FLedDspPort = v; }
    bool UseRemoteQuery() const { return FUseRemoteQuery; }
    void setUseRemoteQuery(bool v) { FUseRemoteQuery = v; }
    int RemoteQueryPort() const { return FRemoteQueryPort; }
    void setRemoteQueryPort(int v) { FRemoteQueryPort = v; }
    const QString &DBBackDirectory() const { return FDBBackDirectory; }
    void setDBBackDirectory(const QString &v) { FDBBackDirectory = v; }
    int SysExitIdx() const { return FSysExitIdx; }
    void setSysExitIdx(int v) { FSysExitIdx = v; }
    // What the backup folder keeps: every backup of these last days, then one a day for these
    // weeks, then one a month for these months.
    int BackupKeepDays() const { return FBackupKeepDays; }
    void setBackupKeepDays(int v) { FBackupKeepDays = v; }
    int BackupKeepWeeks() const { return FBackupKeepWeeks; }
    void setBackupKeepWeeks(int v) { FBackupKeepWeeks = v; }
    int BackupKeepMonths() const { return FBackupKeepMonths; }
    void setBackupKeepMonths(int v) { FBackupKeepMonths = v; }
    bool UseMulUnit() const { return FUseMulUnit; }
    void setUseMulUnit(bool v) { FUseMulUnit = v; }
    bool UseDZC() const { return FUseDZC; }
    void setUseDZC(bool v) { FUseDZC = v; }
    int DZCMode() const { return FDZCMode; }
    void setDZCMode(int v) { FDZCMode = v; }
    int DZCGoodsBarLen() const { return FDZCGoodsBarLen; }
    void setDZCGoodsBarLen(int v) { FDZCGoodsBarLen = v; }
    int DZCModeLen() const { return FDZCModeLen; }
    void setDZCModeLen(int v) { FDZCModeLen = v; }
    int DZCModeZsw() const { return FDZCModeZsw; }
    void setDZCModeZsw(int v) { FDZCModeZsw = v; }
    int DZCModeXsw() const { return FDZCModeXsw; }
    void setDZCModeXsw(int v) { FDZCModeXsw = v; }
    const QString &DZCBarCodeFlag() const { return FDZCBarCodeFlag; }
    void setDZCBarCodeFlag(const QString &v) { FDZCBarCodeFlag = v; }

    // The store's scale barcode layouts as the file keeps them (ParseScaleLayouts).
    const QString &DZCLayouts() const { return FDZCLayouts; }
    void setDZCLayouts(const QString &v) { FDZCLayouts = v; }
    // The layouts the counter reads: none while UseDZC is off; DZCLayouts when set, else the one
    // layout of the single-layout keys (DZCBarCodeFlag as prefixes, DZCGoodsBarLen, DZCModeLen,
    // DZCMode as the value's kind).
    QList<TScaleLayout> ScaleLayouts() const;

    // How the receipt reaches the printer.
    enum PrinterWay { PrintByReport = 0, PrintToDevice = 1, PrintToNetwork = 2, PrintToQueue = 3 };
    int PosPrinterWay() const { return FPosPrinterWay; }
    void setPosPrinterWay(int v) { FPosPrinterWay = v; }
    const QString &PosPrinterDevice() const { return FPosPrinterDevice; }
    void setPosPrinterDevice(const QString &v) { FPosPrinterDevice = v; }
    const QString &PosPrinterHost() const { return FPosPrinterHost; }
    void setPosPrinterHost(const QString &v) { FPosPrinterHost = v; }
    int PosPrinterPort() const { return FPosPrinterPort; }
    void setPosPrinterPort(int v) { FPosPrinterPort = v; }
    // The system's print queue that takes the receipt's bytes as a raw job.
    const QString &PosPrinterQueue() const { return FPosPrinterQueue; }
    void setPosPrinterQueue(const QString &v) { FPosPrinterQueue = v; }
    // Characters a receipt line holds: 32 on 58 mm paper, 48 on 80 mm.
    int PosPrinterColumns() const { return FPosPrinterColumns; }
    void setPosPrinterColumns(int v) { FPosPrinterColumns = v; }
    // The window facing the customer.
    bool PosCustomerWindow() const { return FPosCustomerWindow; }
    void setPosCustomerWindow(bool v) { FPosCustomerWindow = v; }

    // Belongs to the front-counter module: not read by LoadSet. Until it is set here, SaveSet
    // writes back the value already in the file so that saving settings elsewhere keeps it.
    const QString &PosUseStorageID() const { return FPosUseStorageID; }
    void setPosUseStorageID(const QString &v)
    {
        FPosUseStorageID = v;
        FPosUseStorageIDAssigned = true;
    }

private:
    QString defaultBackupDirectory() const;
    template <class KeyFn, class StorageFn>
    void forEachKey(KeyFn &&key, StorageFn &&posUseStorageID);

    TIniFile FIni;

    bool FPosMergeSameGoods{};
    bool FPosDspPlayMemMemo{};
    bool FPosDspPrivMoney{};
    bool FPosHandselHint{};
    bool FPosMemArrearsHint{};
    bool FAllowArrearsReckon{};
    bool FAllowZeroStorageSale{};
    bool FPrintDspOperName{};
    bool FChangeToFill{};
    bool FRemainDefPay{};
    bool FPosMustStaff{};
    bool FPosWindowEmbed{};
    bool FPosFullScreen{};
    bool FUseMemLastPrice{};
    bool FOpenInEmbed{};
    QString FLocalFlag{};
    QString FPosTitle{};
    bool FSaleIntegral{};
    double FNMoneyToOne{};
    bool FMemBirthdayDbl{};
    bool FMemIntro{};
    int FMemIntroIntegral{};
    bool FMemBirthdayHint{};
    int FMemBirthdayHintDays{};
    bool FMemSaleBirthdayHint{};
    int FCurrencyDecimal{};
    int FAmountDecimal{};
    QString FPrinterName{};
    QString FPosSmallTitle{};
    QString FPosSmallFooter{};
    int FPosPrintStyle{};
    int FPosPrintCount{};
    bool FPosReckonPrint{};
    bool FPosReckonBox{};
    bool FUseMoneyBox{};
    int FMoneyBoxType{};
    int FMoneyBoxPort{};
    QString FMoneyBoxFile{};
    bool FUseLedDsp{};
    int FBaudRate{};
    int FLedDspPort{};
    bool FUseRemoteQuery{};
    int FRemoteQueryPort{};
    QString FDBBackDirectory{};
    int FSysExitIdx{};
    int FBackupKeepDays{};
    int FBackupKeepWeeks{};
    int FBackupKeepMonths{};
    bool FUseMulUnit{};
    bool FUseDZC{};
    int FDZCMode{};
    int FDZCGoodsBarLen{};
    int FDZCModeLen{};
    int FDZCModeZsw{};
    int FDZCModeXsw{};
    QString FDZCBarCodeFlag{};
    QString FDZCLayouts{};
    int FPosPrinterWay{};
    QString FPosPrinterDevice{};
    QString FPosPrinterHost{};
    int FPosPrinterPort{};
    int FPosPrinterColumns{};
    bool FPosCustomerWindow{};
    QString FPosPrinterQueue{};

    QString FPosUseStorageID;
    bool FPosUseStorageIDAssigned = false;
};
