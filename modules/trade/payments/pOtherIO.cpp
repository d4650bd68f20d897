/*
 * Records one income or expense entry per save. FormShow fills the staff list, the pay modes and
 * the types for the form's tag, picks a default mode, and asks NewOtherIOCode for a serial code
 * for the chosen date. Each date change asks for a fresh code. loadTypes rebuilds the type box and
 * FTypeRemarks together so the remark of the selected type can be looked up by index. Save sends a
 * TOtherIOInput to SaveOtherIO, then clears the inputs and takes a new code.
 */
#include "pOtherIO.h"

#include "LookupCombo.h"
#include "MoneyEdit.h"
#include "TransQueryRules.h"
#include "MsgBox.h"
#include "OtherIORules.h"
#include "FormLayout.h"
#include "pCommandIds.h"
#include "pCommandUI.h"
#include "pCommonUI.h"
#include "pFormGuard.h"
#include "pKernel.h"
#include "pModuleForms.h"
#include "pWorkContext.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The Delete key must not empty the mode box: an entry always has a mode.
class NoDeleteFilter : public QObject {
public:
    using QObject::QObject;
    // Returns true, swallowing the event, for a Delete or Backspace key press; every other event
    // returns false and is delivered as usual.
    bool eventFilter(QObject *, QEvent *e) override
    {
        return e->type() == QEvent::KeyPress
               && (static_cast<QKeyEvent *>(e)->key() == Qt::Key_Delete || static_cast<QKeyEvent *>(e)->key() == Qt::Key_Backspace);
    }
};
} // namespace

TOtherIOFrm::TOtherIOFrm(QWidget *parent)
    : TBaseForm(parent)
{
    dtpDate = new QDateEdit(QDate::currentDate(), this);
    dtpDate->setObjectName(QStringLiteral("dtpDate"));
    dtpDate->setCalendarPopup(true);
    dtpDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // The code is read-only and skipped by focus; its text is set only by newCode.
    edtCode = new QLineEdit(this);
    edtCode->setObjectName(QStringLiteral("edtCode"));
    edtCode->setReadOnly(true);
    edtCode->setFocusPolicy(Qt::NoFocus);
    edtCode->setProperty("Tag", -1);
    DBL_Type = new QComboBox(this);
    DBL_Type->setObjectName(QStringLiteral("DBL_Type"));
    btnAddType = FormUi::Button(this, "btnAddType", QStringLiteral("添加类型"));
    auto *type = new QHBoxLayout;
    type->addWidget(DBL_Type, 1);
    type->addWidget(btnAddType);
    edtExplain = new QLineEdit(this);
    edtExplain->setObjectName(QStringLiteral("edtExplain"));
    edtExplain->setReadOnly(true);
    edtExplain->setFocusPolicy(Qt::NoFocus);
    edtExplain->setProperty("Tag", -1);
    DBL_Staff = new TLookupCombo(this);
    DBL_Staff->setColumnCaptions(QStringLiteral("编号"), QStringLiteral("经办人"));
    DBL_Staff->setObjectName(QStringLiteral("DBL_Staff"));
    DBL_Mode = new QComboBox(this);
    DBL_Mode->setObjectName(QStringLiteral("DBL_Mode"));
    // The filter is parented to the combo box, so it lives exactly as long as the box it guards.
    DBL_Mode->installEventFilter(new NoDeleteFilter(DBL_Mode));
    ceMoney = new TMoneyEdit(this);
    ceMoney->setObjectName(QStringLiteral("ceMoney"));
    edtRemark = new QLineEdit(this);
    edtRemark->setObjectName(QStringLiteral("edtRemark"));
    edtRemark->setMaxLength(200);
    btnSave = new QPushButton(QStringLiteral("保存"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnCancel = new QPushButton(QStringLiteral("取消"), this);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("发生日期："), dtpDate);
    form->addRow(QStringLiteral("流水编号："), edtCode);
    form->addRow(QStringLiteral("收支类型："), type);
    form->addRow(QStringLiteral("收支说明："), edtExplain);
    form->addRow(QStringLiteral("经 办 人："), DBL_Staff);
    form->addRow(QStringLiteral("结帐方式："), DBL_Mode);
    form->addRow(QStringLiteral("发生金额："), ceMoney);
    form->addRow(QStringLiteral("备注信息："), edtRemark);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    auto *main = new QVBoxLayout(this);
    main->addLayout(form);
    main->addLayout(buttons);

    connect(btnAddType, &QPushButton::clicked, this, &TOtherIOFrm::addType);
    connect(btnSave, &QPushButton::clicked, this, [this] { Save(); });
    connect(btnCancel, &QPushButton::clicked, this, &TOtherIOFrm::reject);
    // Each date change asks for a new code, so the code follows the entry's date.
    connect(dtpDate, &QDateEdit::dateChanged, this, [this] { GuardSlot(this, [this] { newCode(); }); });
    connect(DBL_Type, &QComboBox::currentIndexChanged, this, [this] { typeChanged(); });
}

void TOtherIOFrm::FormShow()
{
    // A negative tag means expense and any other tag means income; Save uses the same split.
    setWindowTitle(Tag() < 0 ? QStringLiteral("其它支出") : QStringLiteral("其它收入"));
    TDBOperator &db = DBOperator();
    DBL_Staff->setRows(KeyNamePairs(ActiveStaff(db), QStringLiteral("StaffID"), QStringLiteral("StaffName")));
    DBL_Staff->setCurrentKey(DefaultStaffID(db));
    const RowSet modes = OtherIOModes(db);
    int def = -1;
    for (int i = 0; i < modes.count(); ++i) {
        DBL_Mode->addItem(modes.text(i, QStringLiteral("CheckOutName")), modes.text(i, QStringLiteral("CheckOutID")));
        // The last row flagged isdefpay wins; the row with id "01" is used only when no earlier
        // row was chosen. Example: rows 01 then 02 (flagged) give 02; rows 02 (flagged) then 01
        // also give 02.
        if (modes.value(i, QStringLiteral("isdefpay")).toInt() == 1 || (def < 0 && modes.text(i, QStringLiteral("CheckOutID")) == QLatin1String("01")))
            def = i;
    }
    // With no flagged and no "01" row, the first mode is selected.
    DBL_Mode->setCurrentIndex(std::max(def, 0));
    loadTypes();
    // dateChanged does not fire when the date is already today, so the code is fetched explicitly
    // below.
    dtpDate->setDate(QDate::currentDate());
    newCode();
    DBL_Type->setFocus();
}

void TOtherIOFrm::loadTypes()
{
    const RowSet types = CostTypes(DBOperator(), Tag());
    // The current type id is kept so a reload reselects the same type by id rather than by
    // position.
    const QString keep = DBL_Type->currentData().toString();
    // Signals stay blocked during the rebuild so typeChanged never reads a half-filled remark
    // list; it is called once at the end.
    const QSignalBlocker block(DBL_Type);
    DBL_Type->clear();
    // A blank first item means no type is chosen. Its empty remark keeps FTypeRemarks aligned
    // index for index with the box.
    DBL_Type->addItem(QString(), QString());
    FTypeRemarks = {QString()};
    for (int i = 0; i < types.count(); ++i) {
        DBL_Type->addItem(types.text(i, QStringLiteral("InOutType")), types.text(i, QStringLiteral("ID")));
        FTypeRemarks << types.text(i, QStringLiteral("remark"));
    }
    // findData returns -1 when the kept type no longer exists, which falls back to the blank item.
    DBL_Type->setCurrentIndex(std::max(0, DBL_Type->findData(keep)));
    typeChanged();
}

void TOtherIOFrm::addType()
{
    // The rights check covers the type command and the add command; if it fails, nothing opens.
    if (!CheckOperRights(this, {CommandId::IncomeExpenseTypes, CommandId::MasterAdd}))
        return;
    const int before = DBL_Type->count();
    OpenModuleForm(QStringLiteral("基础资料"), QStringLiteral("TOtherSZPEditFrm"), 0);
    // The list is reloaded after the editor returns, keeping the previous selection if it still
    // exists.
    GuardSlot(this, [this] { loadTypes(); });
    // Nothing chosen yet and one type more: the one just added is meant.
    if (DBL_Type->currentIndex() <= 0 && DBL_Type->count() == before + 1)
        DBL_Type->setCurrentIndex(DBL_Type->count() - 1);
    DBL_Type->setFocus();
}

QString TOtherIOFrm::Code() const
{
    return edtCode->text();
}

void TOtherIOFrm::newCode()
{
    edtCode->setText(NewOtherIOCode(DBOperator(), CurrentWorkContext(), dtpDate->date()));
}

void TOtherIOFrm::typeChanged()
{
    // QStringList::value returns an empty string for an index out of range, so the blank item or
    // no selection (-1) shows no explanation.
    edtExplain->setText(FTypeRemarks.value(DBL_Type->currentIndex()));
}

bool TOtherIOFrm::Save()
{
    // An empty list has nothing to choose: the first type is added from here.
    if (DBL_Type->count() <= 1) {
        // Save returns false even when a type gets added, so the user picks it and saves again.
        if (AskYesNo(this, Tag() < 0 ? QStringLiteral("还没有支出类型（如房租、水电费），现在添加吗？")
                                     : QStringLiteral("还没有收入类型（如其它收入），现在添加吗？"),
                     true))
            addType();
        return false;
    }
    TOtherIOInput in;
    // The flag is -1 for an expense and 1 for income, using the same tag split as the title.
    in.IOFlag = Tag() < 0 ? -1 : 1;
    in.Date = dtpDate->date();
    in.CostTypeID = DBL_Type->currentData().toString();
    in.StaffID = DBL_Staff->currentKey();
    in.ModeID = DBL_Mode->currentData().toString();
    in.Amount = ceMoney->value();
    in.Remark = edtRemark->text();
    // A false result from GuardSlot keeps every input as entered for correction.
    const bool ok = GuardSlot(this, [&] { SaveOtherIO(DBOperator(), CurrentWorkContext(), in); });
    if (!ok)
        return false;
    ShowInfo(this, QStringLiteral("数据保存完成！"));
    // After a successful save the inputs are cleared and a new code is taken, ready for the next
    // entry.
    ClearComponents(this);
    GuardSlot(this, [this] { newCode(); });
    DBL_Type->setFocus();
    return true;
}
