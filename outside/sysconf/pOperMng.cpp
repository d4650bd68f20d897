/*
 * Edits the operator records. A grid lists the operators from the database, and choosing a row
 * loads that operator's name, default flag, password state and rights into the editor on the
 * right. Rights are shown on a check tree built from RightEntries(). Any stored code that the tree
 * does not offer is kept aside in m_otherRights and written back on save. Saving and deleting run
 * through GuardSlot; on failure they return false and keep the editor as it is, and on success
 * they reload the list. m_loading mutes the grid's row signal while loadOperators refills it, and
 * loadOperators then calls showOperator once itself.
 */
#include "pOperMng.h"

#include "BusyLock.h"
#include "CheckTree.h"
#include "DataGrid.h"
#include "MsgBox.h"
#include "SysConfRules.h"
#include "pDBOperator.h"
#include "pFormGuard.h"
#include "pKernel.h"
#include "pPassword.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSet>
#include <QSplitter>
#include <QVBoxLayout>

TOperMngFrm::TOperMngFrm(QWidget *parent)
    : TBaseForm(parent)
{
    setWindowTitle(QStringLiteral("操作员管理"));
    resize(980, 620);

    m_grid = new TDataGrid(this);
    m_grid->setObjectName(QStringLiteral("gridOper"));
    m_grid->setColumns({TGridColumn(QStringLiteral("operid"), QStringLiteral("操作员编号")).count(),
                        TGridColumn(QStringLiteral("opername"), QStringLiteral("操作员名称")),
                        TGridColumn(QStringLiteral("isdef"), QStringLiteral("默认")).check()});
    m_grid->setMinimumWidth(240);

    auto *dataBox = new QGroupBox(QStringLiteral("操作员信息"), this);
    m_edID = new QLineEdit(dataBox);
    m_edID->setObjectName(QStringLiteral("edOperID"));
    m_edID->setMaxLength(30);
    m_edName = new QLineEdit(dataBox);
    m_edName->setObjectName(QStringLiteral("edOperName"));
    m_edName->setMaxLength(100);
    m_chkDef = new QCheckBox(QStringLiteral("默认操作员"), dataBox);
    m_chkDef->setObjectName(QStringLiteral("chkIsDef"));
    m_lblPsw = new QLabel(dataBox);
    m_lblPsw->setObjectName(QStringLiteral("lblPswState"));
    m_chkPsw = new QCheckBox(QStringLiteral("设置新密码"), dataBox);
    m_chkPsw->setObjectName(QStringLiteral("chkChangePsw"));
    m_edPsw = new QLineEdit(dataBox);
    m_edPsw->setObjectName(QStringLiteral("edPsw"));
    m_edPsw->setEchoMode(QLineEdit::Password);
    m_edPsw->setPlaceholderText(QStringLiteral("可以为空"));
    m_edPsw2 = new QLineEdit(dataBox);
    m_edPsw2->setObjectName(QStringLiteral("edPsw2"));
    m_edPsw2->setEchoMode(QLineEdit::Password);
    auto *form = new QFormLayout(dataBox);
    form->addRow(QStringLiteral("操作员编号："), m_edID);
    form->addRow(QStringLiteral("操作员名称："), m_edName);
    form->addRow(QString(), m_chkDef);
    form->addRow(QStringLiteral("密码状态："), m_lblPsw);
    form->addRow(QString(), m_chkPsw);
    form->addRow(QStringLiteral("新  密  码："), m_edPsw);
    form->addRow(QStringLiteral("确认新密码："), m_edPsw2);

    auto *rightsBox = new QGroupBox(QStringLiteral("操作权限"), this);
    m_tree = new TCheckTree(rightsBox);
    m_tree->setObjectName(QStringLiteral("treeRights"));
    auto *btnAll = new QPushButton(QStringLiteral("全部选中"), rightsBox);
    btnAll->setObjectName(QStringLiteral("btnCheckAll"));
    // Without this, a focused push button in the dialog would become the default and Enter typed
    // in a field would press it.
    btnAll->setAutoDefault(false);
    auto *btnNone = new QPushButton(QStringLiteral("全部取消"), rightsBox);
    btnNone->setObjectName(QStringLiteral("btnCheckNone"));
    btnNone->setAutoDefault(false);
    auto *treeButtons = new QHBoxLayout;
    treeButtons->addWidget(btnAll);
    treeButtons->addWidget(btnNone);
    treeButtons->addStretch(1);
    auto *rightsLayout = new QVBoxLayout(rightsBox);
    rightsLayout->addWidget(m_tree, 1);
    rightsLayout->addLayout(treeButtons);
    // Needs m_tree to exist, so it runs after the tree widget is created and before any operator
    // is shown.
    buildRightsTree();

    auto *right = new QWidget(this);
    auto *rightLayout = new QHBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    auto *dataColumn = new QVBoxLayout;
    dataColumn->addWidget(dataBox);
    dataColumn->addStretch(1);
    rightLayout->addLayout(dataColumn);
    rightLayout->addWidget(rightsBox, 1);

    auto *split = new QSplitter(this);
    split->addWidget(m_grid);
    split->addWidget(right);
    split->setStretchFactor(1, 1);

    m_btnAdd = new QPushButton(QStringLiteral("添加"), this);
    m_btnAdd->setObjectName(QStringLiteral("btnAdd"));
    m_btnDelete = new QPushButton(QStringLiteral("删除"), this);
    m_btnDelete->setObjectName(QStringLiteral("btnDelete"));
    m_btnSave = new QPushButton(QStringLiteral("保存"), this);
    m_btnSave->setObjectName(QStringLiteral("btnSave"));
    m_btnClose = new QPushButton(QStringLiteral("关闭窗口"), this);
    m_btnClose->setObjectName(QStringLiteral("btnClose"));
    m_lblStatus = new QLabel(this);
    m_lblStatus->setObjectName(QStringLiteral("lblStatus"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_lblStatus, 1);
    for (QPushButton *b : {m_btnAdd, m_btnDelete, m_btnSave, m_btnClose}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }

    auto *root = new QVBoxLayout(this);
    root->addWidget(split, 1);
    root->addLayout(buttons);

    // Row changes made by loadOperators are ignored here; loadOperators shows the final row
    // itself.
    connect(m_grid, &TDataGrid::currentRowChanged, this, [this](int row) {
        if (m_loading)
            return;
        GuardSlot(this, [&] {
            showOperator(row);
        });
    });
    connect(m_chkPsw, &QCheckBox::toggled, this, &TOperMngFrm::updatePasswordEdits);
    // m_tree is the context object, so the connection ends when the tree is destroyed.
    connect(btnAll, &QPushButton::clicked, m_tree, [this] { m_tree->setAllChecked(true); });
    connect(btnNone, &QPushButton::clicked, m_tree, [this] { m_tree->setAllChecked(false); });
    connect(m_btnAdd, &QPushButton::clicked, this, &TOperMngFrm::addOperator);
    ConnectBusy(m_btnSave, [this] { saveOperator(); });
    ConnectBusy(m_btnDelete, [this] { deleteOperator(); });
    connect(m_btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TOperMngFrm::buildRightsTree()
{
    // One map holds both levels: a group is keyed by its name and a subgroup by "group|subgroup".
    // A subgroup with the same name under two groups therefore gets a node under each.
    QHash<QString, QTreeWidgetItem *> groups;
    for (const TRightEntry &e : RightEntries()) {
        // The reference points into the hash, so the first lookup inserts a null pointer, and the
        // node created for it is stored in place for later entries of the same group.
        QTreeWidgetItem *&g = groups[e.group];
        if (!g)
            g = m_tree->addNode(nullptr, e.group);
        QTreeWidgetItem *parent = g;
        if (!e.subGroup.isEmpty()) {
            QTreeWidgetItem *&s = groups[e.group + u'|' + e.subGroup];
            if (!s)
                s = m_tree->addNode(g, e.subGroup);
            parent = s;
        }
        // The leaf's key is the command code, the same integer that setCheckedKeys and checkedKeys
        // work with below.
        QTreeWidgetItem *leaf = m_tree->addNode(parent, e.caption, e.code);
        leaf->setToolTip(0, QStringLiteral("命令代码 %1").arg(e.code));
    }
    m_tree->expandAll();
}

void TOperMngFrm::FormShow()
{
    GuardSlot(this, [&] {
        // Starts with the logged-in operator selected.
        loadOperators(HostState().CurOperID);
    });
}

void TOperMngFrm::loadOperators(const QString &operID)
{
    const RowSet rs = LoadOperatorList(DBOperator());
    int row = -1;
    {
        // the row changes while loading are not choices of the operator
        const QScopedValueRollback<bool> loading(m_loading, true);
        m_grid->setRowSet(rs);
        // With an empty ID, findRow is skipped and no row matches, so the first row is used.
        row = operID.isEmpty() ? -1 : m_grid->model()->findRow(QStringLiteral("operid"), operID);
        // Falls back to the first row in the grid's display order. value(0, 0) gives model row 0
        // if the view list is empty, but only when records exist. With no records the row stays
        // -1.
        if (row < 0 && m_grid->model()->recordCount() > 0)
            row = m_grid->viewRows().value(0, 0);
        // Still inside the loading scope, so the slot at the connection does not react. The single
        // showOperator call follows once m_loading is false again.
        m_grid->setCurrentRow(row);
    }
    showOperator(row);
}

void TOperMngFrm::showOperator(int row)
{
    m_lblStatus->clear();
    // Row -1 gives an empty ID, which skips the database read.
    const QString id = row >= 0 ? m_grid->model()->text(row, QStringLiteral("operid")).trimmed() : QString();
    const RowSet rs = id.isEmpty()
                          ? RowSet()
                          : LoadOperatorRow(DBOperator(), id);
    // No row, or an operator that is no longer stored, switches the editor to a blank new
    // operator.
    if (rs.isEmpty()) {
        addOperator();
        return;
    }
    // Also clears the password fields and m_otherRights before they are refilled below.
    setNewMode(false);
    m_edID->setText(id);
    m_edName->setText(rs.text(0, QStringLiteral("opername")).trimmed());
    m_chkDef->setChecked(rs.value(0, QStringLiteral("isdef")).toInt() != 0);
    const QString psw = rs.text(0, QStringLiteral("psw"));
    // The stored value is checked against the empty password. A match means the operator logs in
    // with no password, and the label says so.
    m_lblPsw->setText(VerifyPassword(psw, QString()) ? QStringLiteral("未设置（空密码）")
                                                     : QStringLiteral("已设置"));

    QSet<int> offered;
    for (const TRightEntry &e : RightEntries())
        offered.insert(e.code);
    QVariantList ticked;
    m_otherRights.clear();
    // A code is ticked only when it is a number that the tree offers. Anything else, for example a
    // non-numeric code or a number missing from RightEntries(), is kept verbatim in m_otherRights.
    for (const QString &code : SplitRights(rs.text(0, QStringLiteral("rights")))) {
        bool isNumber = false;
        const int n = code.toInt(&isNumber);
        if (isNumber && offered.contains(n))
            ticked << n;
        else
            m_otherRights << code;
    }
    m_tree->setCheckedKeys(ticked);
}

void TOperMngFrm::setNewMode(bool isNew)
{
    m_isNew = isNew;
    // The ID is the record's key, so it can be typed only for a new operator.
    m_edID->setReadOnly(!isNew);
    // A new operator always gets a password, even an empty one, so the box is forced on and
    // locked. An existing operator starts with the box off, which keeps the stored password.
    m_chkPsw->setChecked(isNew);
    m_chkPsw->setEnabled(!isNew);
    m_edPsw->clear();
    m_edPsw2->clear();
    // Keeps codes held by the previously shown operator from being saved with a new one.
    m_otherRights.clear();
    // Called directly because setChecked emits toggled only when the state actually changes.
    updatePasswordEdits();
}

void TOperMngFrm::updatePasswordEdits()
{
    const bool on = m_chkPsw->isChecked();
    m_edPsw->setEnabled(on);
    m_edPsw2->setEnabled(on);
    // Turning the box off discards anything half typed in the two fields.
    if (!on) {
        m_edPsw->clear();
        m_edPsw2->clear();
    }
}

void TOperMngFrm::addOperator()
{
    setNewMode(true);
    m_edID->clear();
    m_edName->clear();
    m_chkDef->setChecked(false);
    m_lblPsw->setText(QStringLiteral("新操作员"));
    m_tree->setAllChecked(false);
    m_edID->setFocus();
}

bool TOperMngFrm::saveOperator()
{
    TOperatorInput in;
    in.isNew = m_isNew;
    in.operID = m_edID->text();
    in.operName = m_edName->text();
    in.isDef = m_chkDef->isChecked();
    in.changePassword = m_chkPsw->isChecked();
    in.password = m_edPsw->text();
    in.confirm = m_edPsw2->text();
    // Each ticked leaf key becomes its decimal string, for example 105 becomes "105". The codes
    // not offered by the tree follow after them.
    for (const QVariant &k : m_tree->checkedKeys(true))
        in.rights << QString::number(k.toInt());
    in.rights << m_otherRights;

    // On refusal or error, GuardSlot reports false and the editor keeps what was typed.
    if (!GuardSlot(this, [&] { ThrowIfRefused(SaveOperator(DBOperator(), in, HostState().CurOperID)); }))
        return false;
    // The trimmed ID reselects the saved operator after the reload.
    const QString id = in.operID.trimmed();
    loadOperators(id);
    m_lblStatus->setText(QStringLiteral("操作员 %1 已保存。").arg(id));
    return true;
}

bool TOperMngFrm::deleteOperator()
{
    // A new entry has no record yet, so "delete" only returns to the first stored operator.
    if (m_isNew) {
        // nothing stored yet: just leave the new entry
        loadOperators();
        return false;
    }
    const QString id = m_edID->text().trimmed();
    if (id.isEmpty())
        return false;
    if (!AskYesNo(this, QStringLiteral("确定删除操作员“%1 %2”吗？").arg(id, m_edName->text().trimmed())))
        return false;
    if (!GuardSlot(this, [&] { ThrowIfRefused(DeleteOperator(DBOperator(), id, HostState().CurOperID)); }))
        return false;
    // The deleted row is gone, so the reload selects the first row.
    loadOperators();
    m_lblStatus->setText(QStringLiteral("操作员 %1 已删除。").arg(id));
    return true;
}
