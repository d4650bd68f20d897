/*
 * Dialog for the shop's own data. FormShow fills the four fields from row 1 of companyinfo. save()
 * checks the fields, writes them with a log line in one transaction and tells the main window to
 * reread its settings, after which the dialog closes with accept. Close rejects without writing.
 */
#include "pCompanyInfoSet.h"

#include "BusyLock.h"
#include "MsgBox.h"
#include "SysConfRules.h"
#include "pCommon.h"
#include "pDBOperator.h"
#include "pFormGuard.h"
#include "pKernel.h"
#include "pVonaEvents.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The width of companyinfo.receiptlines.
constexpr int ReceiptLinesMax = 1000;
} // namespace

TCompanyInfoSetFrm::TCompanyInfoSetFrm(QWidget *parent)
    : TBaseForm(parent)
{
    setWindowTitle(QStringLiteral("单位信息设置"));
    resize(480, 360);

    auto *box = new QGroupBox(QStringLiteral("单位信息"), this);
    m_edName = new QLineEdit(box);
    m_edName->setObjectName(QStringLiteral("edCompanyName"));
    // These limits cap what can be typed into the single-line fields; the receipt lines have no
    // editor limit and are checked on save instead.
    m_edName->setMaxLength(100);
    m_edAddress = new QLineEdit(box);
    m_edAddress->setObjectName(QStringLiteral("edAddress"));
    m_edAddress->setMaxLength(200);
    m_edTel = new QLineEdit(box);
    m_edTel->setObjectName(QStringLiteral("edTel"));
    m_edTel->setMaxLength(50);
    m_edLines = new QPlainTextEdit(box);
    m_edLines->setObjectName(QStringLiteral("edReceiptLines"));
    m_edLines->setTabChangesFocus(true);
    m_edLines->setPlaceholderText(QStringLiteral("每行一条，打印在小票末尾"));
    auto *form = new QFormLayout(box);
    form->addRow(QStringLiteral("单位名称："), m_edName);
    form->addRow(QStringLiteral("单位地址："), m_edAddress);
    form->addRow(QStringLiteral("联系电话："), m_edTel);
    form->addRow(QStringLiteral("小票附加行："), m_edLines);
    form->addRow(QString(), new QLabel(QStringLiteral("单位名称显示在主窗口、关于窗口和报表上。"), box));

    m_btnSave = new QPushButton(QStringLiteral("保存"), this);
    m_btnSave->setObjectName(QStringLiteral("btnSave"));
    m_btnClose = new QPushButton(QStringLiteral("关闭窗口"), this);
    m_btnClose->setObjectName(QStringLiteral("btnClose"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton *b : {m_btnSave, m_btnClose}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    auto *root = new QVBoxLayout(this);
    root->addWidget(box, 1);
    root->addLayout(buttons);

    // The dialog closes only when save() succeeds; after a refusal or a failed write the typed
    // values stay for correction.
    ConnectBusy(m_btnSave, [this] {
        if (save())
            accept();
    });
    connect(m_btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TCompanyInfoSetFrm::FormShow()
{
    GuardSlot(this, [&] {
        const TCompanyInfo info = LoadCompanyInfo(DBOperator());
        m_edName->setText(info.name);
        m_edAddress->setText(info.address);
        m_edTel->setText(info.tel);
        m_edLines->setPlainText(info.receiptLines);
    });
    m_edName->setFocus();
}

bool TCompanyInfoSetFrm::save()
{
    TCompanyInfo info{m_edName->text(), m_edAddress->text(), m_edTel->text(), m_edLines->toPlainText()};
    // Only the name is required; address, phone and receipt lines may stay empty.
    if (info.name.trimmed().isEmpty()) {
        ShowWarning(this, QStringLiteral("请输入单位名称！"));
        m_edName->setFocus();
        return false;
    }
    // Counts the raw text. SaveCompanyInfo only shortens it, by turning "\r\n" into '\n' and
    // chopping trailing blanks, so passing here keeps the stored value within the limit.
    if (info.receiptLines.size() > ReceiptLinesMax) {
        ShowWarning(this, QStringLiteral("小票附加行太长，最多 %1 个字符！").arg(ReceiptLinesMax));
        m_edLines->setFocus();
        return false;
    }
    // The company row and the log line commit together; when RunInTransaction returns false, the
    // dialog stays open and the main window is not notified.
    if (!RunInTransaction(DBOperator(), this, [&] {
            SaveCompanyInfo(DBOperator(), info);
            WriteSysLog(HostState().CurOperID, QStringLiteral("修改单位信息"));
        }))
        return false;
    // The main window shows the store's name in its header: it reads it again now.
    if (QWidget *main = VonaMainWindow()) {
        // Sent synchronously with sendEvent, so the main window has handled it before accept()
        // runs.
        TVonaEvent changed(VonaSettingsChangedEvent);
        QCoreApplication::sendEvent(main, &changed);
    }
    return true;
}
