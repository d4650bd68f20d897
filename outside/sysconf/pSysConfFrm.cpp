/*
 * Edits the workstation settings held by SysConf() on six tabs. Each page builder creates its
 * controls and appends to m_bindings a pair of lambdas: one copies a value from TSysConfCls into
 * its control, the other writes it back. m_followers holds lambdas that set enabled states from a
 * combo. FormShow rereads the settings file and calls loadControls, which runs every load, every
 * follower and a toggled signal for each check box. save() checks the local flag, the scale
 * layouts and the raw print queue first, then runs every store and SaveSet. After a successful
 * save it updates HostState, logs the change and tells the main window. The lambdas hold a
 * reference to the object SysConf() returns, so that object has to live as long as the form.
 */
#include "pSysConfFrm.h"

#include "BusyLock.h"
#include "MsgBox.h"
#include "pCommon.h"
#include "pDBOperator.h"
#include "pEscPos.h"
#include "pKernel.h"
#include "pScaleBarcode.h"
#include "pSysConfCls.h"
#include "pVonaEvents.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTableWidget>
#include <QHeaderView>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using BoolGet = bool (TSysConfCls::*)() const;
using BoolSet = void (TSysConfCls::*)(bool);
using IntGet = int (TSysConfCls::*)() const;
using IntSet = void (TSysConfCls::*)(int);
using TextGet = const QString &(TSysConfCls::*)() const;
using TextSet = void (TSysConfCls::*)(const QString &);

// Controls carry the key's name (without the trailing blank some keys have) as object name.
template <class W>
W *named(W *w, const char *key)
{
    // save() and layoutsInTable look up controls by these names ("LocalFlag", "DZCLayouts",
    // "PosPrinterWay", "PosPrinterQueue"), so renaming a key breaks those lookups.
    w->setObjectName(QLatin1StringView(key));
    return w;
}

// The form layout is handed back through the out-parameter. The box has no parent until page()
// puts it into a layout.
QGroupBox *group(const QString &title, QFormLayout **form)
{
    auto *box = new QGroupBox(title);
    *form = new QFormLayout(box);
    (*form)->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return box;
}

// The final stretch keeps the boxes packed at the top of the tab. The page gets its parent when it
// is added to the tab widget.
QWidget *page(std::initializer_list<QWidget *> boxes)
{
    auto *w = new QWidget;
    auto *l = new QVBoxLayout(w);
    for (QWidget *b : boxes)
        l->addWidget(b);
    l->addStretch(1);
    return w;
}

// Shows `value` in a combo of fixed choices, adding it when the file holds another one so
// that opening and saving the form never changes it.
void selectData(QComboBox *combo, int value)
{
    // Example: the combo offers 0 and 1 but the file holds 7. An item "7" with data 7 is appended
    // and selected, so store writes 7 back.
    int i = combo->findData(value);
    if (i < 0) {
        combo->addItem(QString::number(value), value);
        i = combo->count() - 1;
    }
    combo->setCurrentIndex(i);
}

} // namespace

TSysConfFrm::TSysConfFrm(QWidget *parent)
    : TBaseForm(parent)
{
    setWindowTitle(QStringLiteral("系统设置"));
    resize(640, 520);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PageControl1"));
    // The tab order matters: save() selects index 0 for the local flag and the last tab for the
    // scale layouts.
    m_tabs->addTab(buildGeneralPage(), QStringLiteral("常规设置"));
    m_tabs->addTab(buildPosPage(), QStringLiteral("前台销售"));
    m_tabs->addTab(buildMemberPage(), QStringLiteral("结算与会员"));
    m_tabs->addTab(buildPrintPage(), QStringLiteral("小票打印"));
    m_tabs->addTab(buildDevicePage(), QStringLiteral("外部设备"));
    m_tabs->addTab(buildScalePage(), QStringLiteral("电子秤条码"));

    m_btnSave = new QPushButton(QStringLiteral("保存设置"), this);
    m_btnSave->setObjectName(QStringLiteral("btnSave"));
    m_btnSave->setAutoDefault(false);
    m_btnCancel = new QPushButton(QStringLiteral("取消"), this);
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    m_btnCancel->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(new QLabel(QStringLiteral("设置保存在本机，只对这台电脑有效。"), this));
    buttons->addStretch(1);
    buttons->addWidget(m_btnSave);
    buttons->addWidget(m_btnCancel);

    auto *root = new QVBoxLayout(this);
    root->addWidget(m_tabs, 1);
    root->addLayout(buttons);

    // The dialog closes only when save() succeeds; after a refusal or an error it stays open with
    // the values as typed.
    ConnectBusy(m_btnSave, [this] {
        if (save())
            accept();
    });
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QWidget *TSysConfFrm::buildGeneralPage()
{
    // Taken by reference and captured by reference in every binding below.
    TSysConfCls &c = SysConf();
    QFormLayout *f = nullptr;
    QGroupBox *local = group(QStringLiteral("本机"), &f);

    auto *flag = named(new QLineEdit, "LocalFlag");
    // The flag goes into every document code, where the codes are also searched with LIKE.
    flag->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z0-9]{0,10}")), flag));
    flag->setMaxLength(10);
    flag->setToolTip(QStringLiteral("写入本机开出的每张单据编号，多台电脑共用一个数据库时每台必须不同"));
    f->addRow(QStringLiteral("本机标识："), flag);
    // Each binding is a load lambda followed by a store lambda; this store trims the text.
    m_bindings.append({[flag, &c] { flag->setText(c.LocalFlag()); },
                       [flag, &c] { c.setLocalFlag(flag->text().trimmed()); }});

    // The getter and setter are member-function pointers captured by value, so each binding keeps
    // its own pair. The spin box is returned so the caller can add a suffix.
    auto intSpin = [this, &c](QFormLayout *form, const QString &caption, const char *key, IntGet get, IntSet set,
                              int min, int max) {
        auto *s = named(new QSpinBox, key);
        s->setRange(min, max);
        form->addRow(caption, s);
        m_bindings.append({[s, &c, get] { s->setValue((c.*get)()); }, [s, &c, set] { (c.*set)(s->value()); }});
        return s;
    };
    intSpin(f, QStringLiteral("金额小数位数："), "CurrencyDecimal", &TSysConfCls::CurrencyDecimal,
            &TSysConfCls::setCurrencyDecimal, 0, 4);
    intSpin(f, QStringLiteral("数量小数位数："), "AmountDecimal", &TSysConfCls::AmountDecimal,
            &TSysConfCls::setAmountDecimal, 0, 4);

    QFormLayout *g = nullptr;
    QGroupBox *exitBox = group(QStringLiteral("退出与备份"), &g);
    auto *exitIdx = named(new QComboBox, "SysExitIdx");
    exitIdx->addItem(QStringLiteral("直接退出"), 0);
    exitIdx->addItem(QStringLiteral("先备份数据库再退出"), 1);
    g->addRow(QStringLiteral("退出系统时："), exitIdx);
    m_bindings.append({[exitIdx, &c] { selectData(exitIdx, c.SysExitIdx()); },
                       [exitIdx, &c] { c.setSysExitIdx(exitIdx->currentData().toInt()); }});

    auto *dirRow = new QWidget;
    auto *dirLayout = new QHBoxLayout(dirRow);
    dirLayout->setContentsMargins(0, 0, 0, 0);
    auto *dir = named(new QLineEdit, "DBBackDirectory");
    auto *browse = new QToolButton;
    browse->setObjectName(QStringLiteral("btnBrowseBackDir"));
    browse->setText(QStringLiteral("..."));
    browse->setToolTip(QStringLiteral("选择文件夹"));
    dirLayout->addWidget(dir, 1);
    dirLayout->addWidget(browse);
    g->addRow(QStringLiteral("备份文件夹："), dirRow);
    connect(browse, &QToolButton::clicked, this, [this, dir] {
        // A relative folder is resolved against AppPath(), and an absolute one is used as it is.
        const QString start = QDir(AppPath()).absoluteFilePath(dir->text().trimmed());
        const QString chosen = QFileDialog::getExistingDirectory(this, QStringLiteral("备份文件夹"), start);
        // Cancelling the dialog returns an empty string, which leaves the field unchanged.
        if (!chosen.isEmpty())
            dir->setText(QDir::toNativeSeparators(chosen));
    });
    m_bindings.append({[dir, &c] { dir->setText(c.DBBackDirectory()); },
                       [dir, &c] { c.setDBBackDirectory(dir->text().trimmed()); }});
    // The label takes the whole row of the form, without a caption.
    const auto note = [g](const QString &text) {
        auto *l = new QLabel(text);
        l->setWordWrap(true);
        g->addRow(l);
    };
    note(QStringLiteral("备份文件名为备份时间，如 201303011405.fbk；同一分钟的第二个备份为 201303011405-2.fbk。"));
    // The folder is trimmed after every backup that was proved to restore.
    intSpin(g, QStringLiteral("保留最近几天的全部备份："), "BackupKeepDays", &TSysConfCls::BackupKeepDays,
            &TSysConfCls::setBackupKeepDays, 0, 366)
        ->setSuffix(QStringLiteral(" 天"));
    intSpin(g, QStringLiteral("之后每天保留一个，共："), "BackupKeepWeeks", &TSysConfCls::BackupKeepWeeks,
            &TSysConfCls::setBackupKeepWeeks, 0, 520)
        ->setSuffix(QStringLiteral(" 周"));
    intSpin(g, QStringLiteral("之后每月保留一个，共："), "BackupKeepMonths", &TSysConfCls::BackupKeepMonths,
            &TSysConfCls::setBackupKeepMonths, 0, 1200)
        ->setSuffix(QStringLiteral(" 个月"));
    note(QStringLiteral("每次备份并校验成功后，自动删除超出以上范围的旧备份；只删除本系统写的备份文件，最新一个校验通过的备份总会保留。"));

    return page({local, exitBox});
}

namespace {
// One check box per entry. The caption is a UTF-16 literal so that it can sit in a braced
// initializer list and be turned into a QString with fromUtf16.
struct CheckDef {
    const char *key;
    const char16_t *caption;
    BoolGet get;
    BoolSet set;
};
} // namespace

QWidget *TSysConfFrm::buildPosPage()
{
    TSysConfCls &c = SysConf();
    QFormLayout *f = nullptr;
    QGroupBox *win = group(QStringLiteral("前台窗口"), &f);
    auto *title = named(new QLineEdit, "PosTitle");
    f->addRow(QStringLiteral("前台窗口标题："), title);
    m_bindings.append({[title, &c] { title->setText(c.PosTitle()); },
                       [title, &c] { c.setPosTitle(title->text().trimmed()); }});

    // Returns the boxes in the order given, so callers can pick one by index.
    auto addChecks = [this, &c](QFormLayout *form, std::initializer_list<CheckDef> defs) {
        QList<QCheckBox *> out;
        for (const CheckDef &d : defs) {
            auto *cb = named(new QCheckBox(QString::fromUtf16(d.caption)), d.key);
            form->addRow(cb);
            // Copied out of d, which is gone once the loop moves on, so the lambdas capture the
            // pointers by value.
            const BoolGet get = d.get;
            const BoolSet set = d.set;
            m_bindings.append({[cb, &c, get] { cb->setChecked((c.*get)()); }, [cb, &c, set] { (c.*set)(cb->isChecked()); }});
            out << cb;
        }
        return out;
    };
    const auto winChecks = addChecks(
        f, {{"PosWindowEmbed", u"前台销售窗口嵌入主窗口", &TSysConfCls::PosWindowEmbed, &TSysConfCls::setPosWindowEmbed},
            {"OpenInEmbed", u"登录后自动打开前台销售（嵌入时）", &TSysConfCls::OpenInEmbed, &TSysConfCls::setOpenInEmbed},
            {"PosFullScreen", u"前台销售全屏显示", &TSysConfCls::PosFullScreen, &TSysConfCls::setPosFullScreen}});
    // "Open after login" applies only to the embedded window, so it is usable only while embedding
    // is on.
    connect(winChecks[0], &QCheckBox::toggled, winChecks[1], &QWidget::setEnabled);

    QFormLayout *s = nullptr;
    QGroupBox *sale = group(QStringLiteral("销售录入"), &s);
    addChecks(s, {{"PosMergeSameGoods", u"相同商品合并为一行", &TSysConfCls::PosMergeSameGoods,
                   &TSysConfCls::setPosMergeSameGoods},
                  {"PosDspPlayMemMemo", u"显示会员备注", &TSysConfCls::PosDspPlayMemMemo,
                   &TSysConfCls::setPosDspPlayMemMemo},
                  {"PosDspPrivMoney", u"显示优惠金额", &TSysConfCls::PosDspPrivMoney, &TSysConfCls::setPosDspPrivMoney},
                  {"PosHandselHint", u"销售赠品时提示", &TSysConfCls::PosHandselHint, &TSysConfCls::setPosHandselHint},
                  {"PosMemArrearsHint", u"会员有欠款时提示", &TSysConfCls::PosMemArrearsHint,
                   &TSysConfCls::setPosMemArrearsHint},
                  {"AllowZeroStorageSale", u"允许零库存销售", &TSysConfCls::AllowZeroStorageSale,
                   &TSysConfCls::setAllowZeroStorageSale},
                  {"PosMustStaff", u"必须选择营业员", &TSysConfCls::PosMustStaff, &TSysConfCls::setPosMustStaff},
                  {"UseMemLastPrice", u"会员按上次成交价销售", &TSysConfCls::UseMemLastPrice,
                   &TSysConfCls::setUseMemLastPrice},
                  {"RemainDefPay", u"保留默认付款方式", &TSysConfCls::RemainDefPay, &TSysConfCls::setRemainDefPay},
                  {"UseMulUnit", u"使用多单位销售", &TSysConfCls::UseMulUnit, &TSysConfCls::setUseMulUnit}});
    return page({win, sale});
}

QWidget *TSysConfFrm::buildMemberPage()
{
    TSysConfCls &c = SysConf();
    // The same helper as intSpin but for bool settings; it returns the check box so that
    // dependents can be connected to it.
    auto check = [this, &c](QFormLayout *form, const char *key, const QString &caption, BoolGet get, BoolSet set) {
        auto *cb = named(new QCheckBox(caption), key);
        form->addRow(cb);
        m_bindings.append({[cb, &c, get] { cb->setChecked((c.*get)()); }, [cb, &c, set] { (c.*set)(cb->isChecked()); }});
        return cb;
    };
    auto spin = [this, &c](QFormLayout *form, const char *key, const QString &caption, IntGet get, IntSet set,
                           int min, int max) {
        auto *sp = named(new QSpinBox, key);
        sp->setRange(min, max);
        form->addRow(caption, sp);
        m_bindings.append({[sp, &c, get] { sp->setValue((c.*get)()); }, [sp, &c, set] { (c.*set)(sp->value()); }});
        return sp;
    };

    QFormLayout *f = nullptr;
    QGroupBox *reckon = group(QStringLiteral("结算"), &f);
    check(f, "AllowArrearsReckon", QStringLiteral("允许欠款结算（少收款）"), &TSysConfCls::AllowArrearsReckon,
          &TSysConfCls::setAllowArrearsReckon);
    check(f, "ChangeToFill", QStringLiteral("找零可存入会员储值"), &TSysConfCls::ChangeToFill,
          &TSysConfCls::setChangeToFill);
    check(f, "PosReckonPrint", QStringLiteral("结算时默认打印小票"), &TSysConfCls::PosReckonPrint,
          &TSysConfCls::setPosReckonPrint);

    QFormLayout *m = nullptr;
    QGroupBox *member = group(QStringLiteral("会员积分"), &m);
    check(m, "SaleIntegral", QStringLiteral("销售累计会员积分"), &TSysConfCls::SaleIntegral,
          &TSysConfCls::setSaleIntegral);
    auto *money = named(new QDoubleSpinBox, "NMoneyToOne");
    // Zero would make every sale worth endless points.
    money->setDecimals(4);
    money->setRange(0.0001, 1000000.0);
    money->setSuffix(QStringLiteral(" 元"));
    m->addRow(QStringLiteral("每积1分的消费金额："), money);
    m_bindings.append({[money, &c] { money->setValue(c.NMoneyToOne()); },
                       [money, &c] { c.setNMoneyToOne(money->value()); }});
    check(m, "MemBirthdayDbl", QStringLiteral("会员生日当天双倍积分"), &TSysConfCls::MemBirthdayDbl,
          &TSysConfCls::setMemBirthdayDbl);
    QCheckBox *intro = check(m, "MemIntro", QStringLiteral("推荐新会员奖励积分"), &TSysConfCls::MemIntro,
                             &TSysConfCls::setMemIntro);
    QSpinBox *introPts = spin(m, "MemIntroIntegral", QStringLiteral("每推荐一位奖励积分："),
                              &TSysConfCls::MemIntroIntegral, &TSysConfCls::setMemIntroIntegral, 0, 1000000);
    // The starting enabled state comes from loadControls, which sends toggled for every check box
    // after loading.
    connect(intro, &QCheckBox::toggled, introPts, &QWidget::setEnabled);
    QCheckBox *hint = check(m, "MemBirthdayHint", QStringLiteral("会员生日提醒"), &TSysConfCls::MemBirthdayHint,
                            &TSysConfCls::setMemBirthdayHint);
    QSpinBox *days = spin(m, "MemBirthdayHintDays", QStringLiteral("提前提醒天数："), &TSysConfCls::MemBirthdayHintDays,
                          &TSysConfCls::setMemBirthdayHintDays, 0, 366);
    connect(hint, &QCheckBox::toggled, days, &QWidget::setEnabled);
    check(m, "MemSaleBirthdayHint", QStringLiteral("销售时提示会员生日"), &TSysConfCls::MemSaleBirthdayHint,
          &TSysConfCls::setMemSaleBirthdayHint);
    return page({reckon, member});
}

QWidget *TSysConfFrm::buildPrintPage()
{
    TSysConfCls &c = SysConf();
    QFormLayout *f = nullptr;
    QGroupBox *box = group(QStringLiteral("小票"), &f);

    auto *printer = named(new QComboBox, "PrinterName");
    printer->setEditable(true);
    // The empty first entry means the system default printer, as the tooltip says.
    printer->addItem(QString());
    // Editable, so a printer name that is not installed on this machine can still be typed, or
    // kept by setCurrentText.
    printer->addItems(QPrinterInfo::availablePrinterNames());
    printer->setToolTip(QStringLiteral("空白表示使用系统默认打印机"));
    f->addRow(QStringLiteral("小票打印机："), printer);
    m_bindings.append({[printer, &c] { printer->setCurrentText(c.PrinterName()); },
                       [printer, &c] { c.setPrinterName(printer->currentText().trimmed()); }});

    // Unlike the other text fields on these pages, this helper stores the text exactly as typed,
    // without trimming.
    auto text = [this, &c](QFormLayout *form, const char *key, const QString &caption, TextGet get, TextSet set) {
        auto *e = named(new QLineEdit, key);
        form->addRow(caption, e);
        m_bindings.append({[e, &c, get] { e->setText((c.*get)()); }, [e, &c, set] { (c.*set)(e->text()); }});
        return e;
    };
    QLineEdit *title = text(f, "PosSmallTitle", QStringLiteral("小票抬头："), &TSysConfCls::PosSmallTitle,
                            &TSysConfCls::setPosSmallTitle);
    title->setPlaceholderText(QStringLiteral("“/”表示换行"));
    title->setToolTip(QStringLiteral("“/”表示换行，例如：欢迎光临/电话：12345678"));
    text(f, "PosSmallFooter", QStringLiteral("小票页脚："), &TSysConfCls::PosSmallFooter,
         &TSysConfCls::setPosSmallFooter);

    auto *style = named(new QSpinBox, "PosPrintStyle");
    style->setRange(0, 99);
    f->addRow(QStringLiteral("小票样式："), style);
    m_bindings.append({[style, &c] { style->setValue(c.PosPrintStyle()); },
                       [style, &c] { c.setPosPrintStyle(style->value()); }});
    auto *count = named(new QSpinBox, "PosPrintCount");
    count->setRange(1, 9);
    count->setSuffix(QStringLiteral(" 份"));
    f->addRow(QStringLiteral("打印份数："), count);
    m_bindings.append({[count, &c] { count->setValue(c.PosPrintCount()); },
                       [count, &c] { c.setPosPrintCount(count->value()); }});
    // Counter printers driven directly take ESC/POS commands through a device file, a raw port or
    // a raw job of the system's print queue.
    auto *way = named(new QComboBox, "PosPrinterWay");
    // Each item's data is the enum value that is stored. selectData keeps a value that none of the
    // items carries.
    way->addItem(QStringLiteral("通过打印机驱动（按报表格式）"), int(TSysConfCls::PrintByReport));
    way->addItem(QStringLiteral("直连：USB/并口设备文件（ESC/POS）"), int(TSysConfCls::PrintToDevice));
    way->addItem(QStringLiteral("直连：网络打印机端口（ESC/POS）"), int(TSysConfCls::PrintToNetwork));
    way->addItem(QStringLiteral("直连：系统打印队列（原始数据，ESC/POS）"), int(TSysConfCls::PrintToQueue));
    f->addRow(QStringLiteral("打印方式："), way);
    m_bindings.append({[way, &c] { selectData(way, c.PosPrinterWay()); },
                       [way, &c] { c.setPosPrinterWay(way->currentData().toInt()); }});
    QLineEdit *device = text(f, "PosPrinterDevice", QStringLiteral("设备文件："), &TSysConfCls::PosPrinterDevice,
                             &TSysConfCls::setPosPrinterDevice);
    device->setToolTip(QStringLiteral("USB 小票打印机一般为 /dev/usb/lp0"));
    QLineEdit *host = text(f, "PosPrinterHost", QStringLiteral("打印机地址："), &TSysConfCls::PosPrinterHost,
                           &TSysConfCls::setPosPrinterHost);
    auto *port = named(new QSpinBox, "PosPrinterPort");
    port->setRange(1, 65535);
    f->addRow(QStringLiteral("打印机端口："), port);
    m_bindings.append({[port, &c] { port->setValue(c.PosPrinterPort()); },
                       [port, &c] { c.setPosPrinterPort(port->value()); }});
    QLineEdit *queue = text(f, "PosPrinterQueue", QStringLiteral("打印队列："), &TSysConfCls::PosPrinterQueue,
                            &TSysConfCls::setPosPrinterQueue);
    queue->setToolTip(QStringLiteral("系统打印服务中小票打印机的队列名称（lpstat -p 可列出），以原始数据方式打印"));
    auto *columns = named(new QComboBox, "PosPrinterColumns");
    columns->addItem(QStringLiteral("58 毫米（每行 32 字符）"), 32);
    columns->addItem(QStringLiteral("80 毫米（每行 48 字符）"), 48);
    f->addRow(QStringLiteral("纸宽："), columns);
    m_bindings.append({[columns, &c] { selectData(columns, c.PosPrinterColumns()); },
                       [columns, &c] { c.setPosPrinterColumns(columns->currentData().toInt()); }});
    // Enables only the fields for the chosen way: the device file, the queue, or host and port.
    // The paper width matters only for the three direct ESC/POS ways.
    const auto followWay = [way, device, host, port, queue, columns] {
        const int w = way->currentData().toInt();
        device->setEnabled(w == TSysConfCls::PrintToDevice);
        queue->setEnabled(w == TSysConfCls::PrintToQueue);
        host->setEnabled(w == TSysConfCls::PrintToNetwork);
        port->setEnabled(w == TSysConfCls::PrintToNetwork);
        columns->setEnabled(w != TSysConfCls::PrintByReport);
    };
    // currentIndexChanged fires only on a real change, so the lambda is also kept in m_followers
    // for loadControls to run after loading.
    connect(way, &QComboBox::currentIndexChanged, this, followWay);
    m_followers.append(followWay);
    auto *oper = named(new QCheckBox(QStringLiteral("小票上打印操作员")), "PrintDspOperName");
    f->addRow(oper);
    m_bindings.append({[oper, &c] { oper->setChecked(c.PrintDspOperName()); },
                       [oper, &c] { c.setPrintDspOperName(oper->isChecked()); }});
    return page({box});
}

QWidget *TSysConfFrm::buildDevicePage()
{
    TSysConfCls &c = SysConf();
    auto check = [this, &c](QFormLayout *form, const char *key, const QString &caption, BoolGet get, BoolSet set) {
        auto *cb = named(new QCheckBox(caption), key);
        form->addRow(cb);
        m_bindings.append({[cb, &c, get] { cb->setChecked((c.*get)()); }, [cb, &c, set] { (c.*set)(cb->isChecked()); }});
        return cb;
    };
    auto spin = [this, &c](QFormLayout *form, const char *key, const QString &caption, IntGet get, IntSet set,
                           int min, int max) {
        auto *sp = named(new QSpinBox, key);
        sp->setRange(min, max);
        form->addRow(caption, sp);
        m_bindings.append({[sp, &c, get] { sp->setValue((c.*get)()); }, [sp, &c, set] { (c.*set)(sp->value()); }});
        return sp;
    };
    // Each listed widget follows the check box's state once that state changes or loadControls
    // sends toggled.
    auto enables = [this](QCheckBox *on, std::initializer_list<QWidget *> ws) {
        for (QWidget *w : ws)
            connect(on, &QCheckBox::toggled, w, &QWidget::setEnabled);
    };

    QFormLayout *f = nullptr;
    QGroupBox *boxBox = group(QStringLiteral("钱箱"), &f);
    QCheckBox *useBox = check(f, "UseMoneyBox", QStringLiteral("使用钱箱"), &TSysConfCls::UseMoneyBox,
                              &TSysConfCls::setUseMoneyBox);
    QSpinBox *type = spin(f, "MoneyBoxType", QStringLiteral("钱箱类型："), &TSysConfCls::MoneyBoxType,
                          &TSysConfCls::setMoneyBoxType, 0, 99);
    QSpinBox *port = spin(f, "MoneyBoxPort", QStringLiteral("钱箱端口："), &TSysConfCls::MoneyBoxPort,
                          &TSysConfCls::setMoneyBoxPort, 0, 99);
    auto *file = named(new QLineEdit, "MoneyBoxFile");
    f->addRow(QStringLiteral("钱箱设备文件："), file);
    m_bindings.append({[file, &c] { file->setText(c.MoneyBoxFile()); },
                       [file, &c] { c.setMoneyBoxFile(file->text().trimmed()); }});
    port->setToolTip(QStringLiteral("钱箱接在小票打印机上时：1 为第 2 脚，2 为第 5 脚"));
    file->setToolTip(QStringLiteral("空白表示通过直连的小票打印机打开钱箱"));
    QCheckBox *open = check(f, "PosReckonBox", QStringLiteral("现金结算后打开钱箱"), &TSysConfCls::PosReckonBox,
                            &TSysConfCls::setPosReckonBox);
    enables(useBox, {type, port, file, open});

    QFormLayout *g = nullptr;
    QGroupBox *ledBox = group(QStringLiteral("顾客显示屏"), &g);
    QCheckBox *useLed = check(g, "UseLedDsp", QStringLiteral("使用顾客显示屏"), &TSysConfCls::UseLedDsp,
                              &TSysConfCls::setUseLedDsp);
    auto *baud = named(new QComboBox, "BaudRate");
    // A rate stored in the file but missing from this list is added by selectData when the form
    // loads.
    for (int rate : {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200})
        baud->addItem(QString::number(rate), rate);
    g->addRow(QStringLiteral("波特率："), baud);
    m_bindings.append({[baud, &c] { selectData(baud, c.BaudRate()); },
                       [baud, &c] { c.setBaudRate(baud->currentData().toInt()); }});
    QSpinBox *ledPort = spin(g, "LedDspPort", QStringLiteral("端口："), &TSysConfCls::LedDspPort,
                             &TSysConfCls::setLedDspPort, 0, 99);
    enables(useLed, {baud, ledPort});
    check(g, "PosCustomerWindow", QStringLiteral("打开顾客显示窗口（有第二个屏幕时显示在第二个屏幕上）"),
          &TSysConfCls::PosCustomerWindow, &TSysConfCls::setPosCustomerWindow);

    QFormLayout *h = nullptr;
    QGroupBox *remote = group(QStringLiteral("远程查询"), &h);
    QCheckBox *useRemote = check(h, "UseRemoteQuery", QStringLiteral("允许远程查询"), &TSysConfCls::UseRemoteQuery,
                                 &TSysConfCls::setUseRemoteQuery);
    QSpinBox *remotePort = spin(h, "RemoteQueryPort", QStringLiteral("查询端口："), &TSysConfCls::RemoteQueryPort,
                                &TSysConfCls::setRemoteQueryPort, 1, 65535);
    enables(useRemote, {remotePort});
    return page({boxBox, ledBox, remote});
}

QWidget *TSysConfFrm::buildScalePage()
{
    TSysConfCls &c = SysConf();
    QFormLayout *f = nullptr;
    QGroupBox *box = group(QStringLiteral("电子秤打印的条码"), &f);
    auto *use = named(new QCheckBox(QStringLiteral("识别电子秤条码")), "UseDZC");
    f->addRow(use);
    m_bindings.append({[use, &c] { use->setChecked(c.UseDZC()); }, [use, &c] { c.setUseDZC(use->isChecked()); }});

    auto *flag = named(new QLineEdit, "DZCBarCodeFlag");
    flag->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), flag));
    f->addRow(QStringLiteral("条码标志位："), flag);
    m_bindings.append({[flag, &c] { flag->setText(c.DZCBarCodeFlag()); },
                       [flag, &c] { c.setDZCBarCodeFlag(flag->text().trimmed()); }});

    auto *mode = named(new QSpinBox, "DZCMode");
    mode->setRange(0, 99);
    mode->setToolTip(QStringLiteral("电子秤条码的格式编号，见电子秤的说明书"));
    f->addRow(QStringLiteral("条码格式："), mode);
    m_bindings.append({[mode, &c] { mode->setValue(c.DZCMode()); }, [mode, &c] { c.setDZCMode(mode->value()); }});

    // Collects the widgets that follow "use"; the spin lambda appends to it, and it is captured by
    // reference, which holds because the lambda is used only in this function.
    QList<QWidget *> dependents{flag, mode};
    auto spin = [&](const char *key, const QString &caption, IntGet get, IntSet set) {
        auto *sp = named(new QSpinBox, key);
        sp->setRange(0, 20);
        f->addRow(caption, sp);
        m_bindings.append({[sp, &c, get] { sp->setValue((c.*get)()); }, [sp, &c, set] { (c.*set)(sp->value()); }});
        dependents << sp;
    };
    spin("DZCGoodsBarLen", QStringLiteral("商品编码位数："), &TSysConfCls::DZCGoodsBarLen,
         &TSysConfCls::setDZCGoodsBarLen);
    spin("DZCModeLen", QStringLiteral("金额（重量）位数："), &TSysConfCls::DZCModeLen, &TSysConfCls::setDZCModeLen);
    spin("DZCModeZsw", QStringLiteral("其中整数位数："), &TSysConfCls::DZCModeZsw, &TSysConfCls::setDZCModeZsw);
    spin("DZCModeXsw", QStringLiteral("其中小数位数："), &TSysConfCls::DZCModeXsw, &TSysConfCls::setDZCModeXsw);
    for (QWidget *w : dependents)
        connect(use, &QCheckBox::toggled, w, &QWidget::setEnabled);
    f->addRow(new QLabel(QStringLiteral("条码 = 标志位 + 商品编码 + 金额（重量） + 校验位")));
    mode->setToolTip(QStringLiteral("数值的含义：0 重量（克），1 金额（分），2 数量；下表为空时使用本格式"));

    // Several layouts by their prefixes: a weight label and an amount label side by side.
    QFormLayout *t = nullptr;
    QGroupBox *layoutsBox = group(QStringLiteral("电子秤条码格式（EAN-13，前缀 20～29）"), &t);
    // Found by this object name in layoutsInTable and save().
    auto *table = named(new QTableWidget(0, 4), "DZCLayouts");
    table->setHorizontalHeaderLabels({QStringLiteral("前缀（逗号分隔）"), QStringLiteral("商品码位数"),
                                      QStringLiteral("数值位数"), QStringLiteral("数值含义")});
    table->horizontalHeader()->setStretchLastSection(true);
    table->setMinimumHeight(120);
    // The value kind sits in a combo set as a cell widget rather than an item, so layoutsInTable
    // reads it through cellWidget. A kind matching none of the three choices leaves the combo with
    // no selection.
    const auto addRow = [table](const TScaleLayout &l) {
        const int r = table->rowCount();
        table->insertRow(r);
        table->setItem(r, 0, new QTableWidgetItem(l.Prefixes.join(u',')));
        table->setItem(r, 1, new QTableWidgetItem(QString::number(l.CodeDigits)));
        table->setItem(r, 2, new QTableWidgetItem(QString::number(l.ValueDigits)));
        auto *kind = new QComboBox;
        kind->addItem(QStringLiteral("重量（克）"), int(TScaleValueKind::Weight));
        kind->addItem(QStringLiteral("金额（分）"), int(TScaleValueKind::Amount));
        kind->addItem(QStringLiteral("数量"), int(TScaleValueKind::Count));
        kind->setCurrentIndex(kind->findData(int(l.Kind)));
        table->setCellWidget(r, 3, kind);
    };
    t->addRow(table);
    auto *buttons = new QHBoxLayout;
    auto *add = new QPushButton(QStringLiteral("添加格式"));
    add->setObjectName(QStringLiteral("btnAddLayout"));
    auto *remove = new QPushButton(QStringLiteral("删除格式"));
    remove->setObjectName(QStringLiteral("btnRemoveLayout"));
    auto *exportCsv = new QPushButton(QStringLiteral("导出计重商品（秤用CSV）..."));
    exportCsv->setObjectName(QStringLiteral("btnExportScaleGoods"));
    for (QPushButton *b : {add, remove, exportCsv}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    t->addRow(buttons);
    // A new row starts with prefix "20"; its other values come from TScaleLayout's defaults.
    connect(add, &QPushButton::clicked, this, [addRow] {
        TScaleLayout l;
        l.Prefixes = {QStringLiteral("20")};
        addRow(l);
    });
    // Does nothing when no row is current.
    connect(remove, &QPushButton::clicked, this, [table] {
        if (table->currentRow() >= 0)
            table->removeRow(table->currentRow());
    });
    connect(exportCsv, &QPushButton::clicked, this, [this] { exportScaleGoods(); });
    // Load rebuilds the table from the stored text. Store turns the table's rows back into text
    // through layoutsInTable and ScaleLayoutsText.
    m_bindings.append({[table, addRow, &c] {
                           table->setRowCount(0);
                           for (const TScaleLayout &l : ParseScaleLayouts(c.DZCLayouts()))
                               addRow(l);
                       },
                       [this, &c] { c.setDZCLayouts(ScaleLayoutsText(layoutsInTable())); }});
    // The export button is not connected here, so it stays enabled even when scale barcodes are
    // off.
    connect(use, &QCheckBox::toggled, table, &QWidget::setEnabled);
    connect(use, &QCheckBox::toggled, add, &QWidget::setEnabled);
    connect(use, &QCheckBox::toggled, remove, &QWidget::setEnabled);
    return page({box, layoutsBox});
}

QList<TScaleLayout> TSysConfFrm::layoutsInTable() const
{
    auto *table = findChild<QTableWidget *>(QStringLiteral("DZCLayouts"));
    QList<TScaleLayout> out;
    for (int r = 0; r < table->rowCount(); ++r) {
        // Reads a cell's trimmed text, or an empty string when the cell has no item.
        const auto cell = [table, r](int c) { return table->item(r, c) ? table->item(r, c)->text().trimmed() : QString(); };
        // A row whose three text cells are empty is skipped whatever its kind shows, for example a
        // row added and then cleared.
        if (cell(0).isEmpty() && cell(1).isEmpty() && cell(2).isEmpty())
            continue;
        TScaleLayout l;
        // Empty parts are dropped and each part is trimmed: "20, 21" and "20,,21" both give "20"
        // and "21".
        for (const QString &p : cell(0).split(u',', Qt::SkipEmptyParts))
            l.Prefixes << p.trimmed();
        // Text that is not a number gives 0, which is left to CheckScaleLayouts to judge before
        // saving.
        l.CodeDigits = cell(1).toInt();
        l.ValueDigits = cell(2).toInt();
        // qobject_cast returns null when the cell holds no combo, and the layout then keeps its
        // default kind.
        if (auto *kind = qobject_cast<QComboBox *>(table->cellWidget(r, 3)))
            l.Kind = TScaleValueKind(kind->currentData().toInt());
        out << l;
    }
    return out;
}

void TSysConfFrm::exportScaleGoods()
{
    const QString file = QFileDialog::getSaveFileName(this, QStringLiteral("导出计重商品"),
                                                      QDir::home().absoluteFilePath(QStringLiteral("计重商品.csv")),
                                                      QStringLiteral("CSV 文件 (*.csv)"));
    if (file.isEmpty())
        return;
    // Holds a message when writing failed; an empty optional means the file was written.
    std::optional<QString> failed;
    try {
        failed = WriteWeighedGoodsCsv(DBOperator(), file);
    } catch (const DbError &e) {
        ShowError(this, QStringLiteral("读取计重商品失败：%1").arg(e.message()));
        return;
    }
    if (failed) {
        ShowError(this, *failed);
        return;
    }
    ShowInfo(this, QStringLiteral("计重商品已导出到 %1").arg(QDir::toNativeSeparators(file)));
}

void TSysConfFrm::loadControls()
{
    // Bindings first, so the followers and the toggled signals below see the loaded values.
    for (const Binding &b : std::as_const(m_bindings))
        b.load();
    for (const auto &follow : std::as_const(m_followers))
        follow();
    // the dependent controls follow their switches even when a value did not change
    for (QCheckBox *cb : findChildren<QCheckBox *>()) {
        const bool on = cb->isChecked();
        emit cb->toggled(on);
    }
}

void TSysConfFrm::FormShow()
{
    // Another workstation program may have written the file since this library read it.
    SysConf().LoadSet();
    loadControls();
    // Always starts on the first tab, whichever one was open last time.
    m_tabs->setCurrentIndex(0);
}

bool TSysConfFrm::save()
{
    // The flag is checked after trimming, so a text of blanks counts as empty.
    auto *flag = findChild<QLineEdit *>(QStringLiteral("LocalFlag"));
    if (flag->text().trimmed().isEmpty()) {
        m_tabs->setCurrentIndex(0);
        ShowWarning(this, QStringLiteral("请输入本机标识！"));
        flag->setFocus();
        return false;
    }
    // A refusal switches to the last tab, which the constructor makes the scale page.
    if (const auto refusal = CheckScaleLayouts(layoutsInTable())) {
        m_tabs->setCurrentIndex(m_tabs->count() - 1);
        ShowWarning(this, refusal->message);
        findChild<QWidget *>(QStringLiteral("DZCLayouts"))->setFocus();
        return false;
    }
    auto *way = findChild<QComboBox *>(QStringLiteral("PosPrinterWay"));
    auto *queue = findChild<QLineEdit *>(QStringLiteral("PosPrinterQueue"));
    // The queue name is checked only when printing goes through the raw system queue.
    if (way->currentData().toInt() == TSysConfCls::PrintToQueue) {
        if (const auto refusal = CheckRawQueue(queue->text())) {
            // Finds the tab whose page contains the queue field, so the check does not depend on
            // the tab order.
            for (int i = 0; i < m_tabs->count(); ++i)
                if (m_tabs->widget(i)->isAncestorOf(queue))
                    m_tabs->setCurrentIndex(i);
            ShowWarning(this, refusal->message);
            queue->setFocus();
            return false;
        }
    }
    TSysConfCls &c = SysConf();
    // All checks are done before this loop, so a refused save leaves the settings in memory
    // untouched.
    for (const Binding &b : std::as_const(m_bindings))
        b.store();
    if (!c.SaveSet()) {
        // The message is taken before LoadSet runs.
        const QString why = c.ErrorString();
        // the settings in memory go back to what the file holds
        c.LoadSet();
        ShowError(this, QStringLiteral("系统设置保存失败：%1").arg(why));
        return false;
    }
    // Keeps the running session's local flag in step with the one just saved.
    HostState().CurLocalFlag = c.LocalFlag();
    try {
        // Logged only when a database connection exists. A log error is swallowed, and the method
        // still returns true.
        if (DBOperator().hasConnection())
            WriteSysLog(HostState().CurOperID, QStringLiteral("修改系统设置"));
    } catch (const DbError &) {
        // the settings are saved; a log line that cannot be stored does not undo that
    }
    // Synchronously, so that the main window uses the new settings once the form is closed.
    if (QWidget *main = VonaMainWindow()) {
        // sendEvent delivers the event before returning, unlike postEvent.
        TVonaEvent changed(VonaSettingsChangedEvent);
        QCoreApplication::sendEvent(main, &changed);
    }
    return true;
}
