#include "pPartnerList.h"

#include "BusyLock.h"
#include "DataGrid.h"
#include "GridExport.h"
#include "KeyedList.h"
#include "MsgBox.h"
#include "pDBOperator.h"
#include "pCommandUI.h"
#include "pCommonUI.h"
#include "pFormGuard.h"

#include <QAction>
#include <QKeyEvent>
#include <QToolBar>
#include <QVBoxLayout>

// Builds the frame shared by the partner lists. Subclasses call setupList to supply the caption,
// key field, columns and toolbar commands. FormShow applies rights and loads rows through
// queryRows. Add and Edit open the subclass's editor through ListUi::RunEditor with the current
// row's key. Delete leaves the check, confirmation and deletion to deleteRow, then reloads.
// PartnerUi::ReloadOpener lets dialogs reach ReloadAfterSave by name.
TPartnerListFrm::TPartnerListFrm(QWidget *parent)
    : TBaseForm(parent)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    DBGrid = new TDataGrid(this);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->setReadOnly(true);
    DBGrid->setAlternateRowColor(true);
    DBGrid->setSortable(true);
    DBGrid->setFooterVisible(true);

    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(4, 4, 4, 4);
    top->addWidget(ToolBar1);
    // FTop is an empty layout between the toolbar and the grid. topArea returns it so subclasses
    // can place their own widgets there before setupList.
    FTop = new QVBoxLayout;
    top->addLayout(FTop);
    top->addWidget(DBGrid, 1);
    resize(860, 520);
}

void TPartnerListFrm::setupList(const QString &caption, const QString &keyField, const QList<TGridColumn> &columns,
                                bool printable)
{
    setWindowTitle(caption);
    FKeyField = keyField;
    DBGrid->setColumns(columns);

    ActAdd = AddToolCommand(ToolBar1, {QStringLiteral("添加"), "ActAdd", {CommandId::MasterAdd}, Qt::Key_F2, true}, [this] { AddClick(); });
    ActEdit = AddToolCommand(ToolBar1, {QStringLiteral("修改"), "ActEdit", {CommandId::MasterEdit}, Qt::Key_F5, true}, [this] { EditClick(); });
    // F3 reaches keyPressEvent only when the grid did not take it for its filter row.
    ActDelete = AddToolCommand(ToolBar1, {QStringLiteral("删除"), "ActDelete", {CommandId::MasterDelete}, {}, true}, [this] { DeleteClick(); });
    // No shortcut is given to "删除", so F3 is handled in keyPressEvent instead. The tool tip still
    // names the key.
    ActDelete->setToolTip(QStringLiteral("删除 (F3)"));
    // When printable is false, ActPrint stays null and PrintClick has no button.
    if (printable)
        ActPrint = AddToolCommand(ToolBar1, {QStringLiteral("打印"), "ActPrint", {CommandId::MasterPrint}, Qt::Key_F4, true},
                                  [this] { PrintClick(); });
    ActExport = AddToolCommand(ToolBar1, {QStringLiteral("导出EXCEL"), "ActExport", {CommandId::MasterExport}, Qt::Key_F7, true},
                               [this] { ExportClick(); });
    ToolBar1->addSeparator();
    ActClose = AddToolCommand(ToolBar1, {QStringLiteral("关闭窗口"), "actClose"}, [this] { reject(); });
}

void TPartnerListFrm::FormShow()
{
    ApplyOperRights(this);
    // Loading runs under GuardSlot, so a failed query does not stop the form from showing, and
    // focus still moves to the grid.
    GuardSlot(this, [&] {
        LoadData();
    });
    DBGrid->setFocus();
}

void TPartnerListFrm::keyPressEvent(QKeyEvent *event)
{
    // Only plain F3 or keypad F3 deletes; Shift+F3 and other combinations go to the base class.
    // The event is accepted even when delete is disabled, so F3 goes no further.
    if (event->key() == Qt::Key_F3 && !(event->modifiers() & ~Qt::KeypadModifier)) {
        if (ActDelete && ActDelete->isEnabled())
            ActDelete->trigger();
        event->accept();
        return;
    }
    TBaseForm::keyPressEvent(event);
}

QString TPartnerListFrm::currentKey() const
{
    return ListUi::CurrentKey(DBGrid, FKeyField);
}

void TPartnerListFrm::LoadData()
{
    ListUi::Reload(DBGrid, FKeyField, [this] { return queryRows(); });
}

void TPartnerListFrm::openEditor(TEditMode mode, const QString &key)
{
    ListUi::RunEditor(this, createEditor(), mode, editorKeyProperty(), key);
}

void TPartnerListFrm::AddClick()
{
    openEditor(TEditMode::Add, QString());
}

void TPartnerListFrm::EditClick()
{
    const QString key = currentKey();
    // An empty key means the list has no current row, so Edit does nothing.
    if (key.isEmpty())
        return;
    openEditor(TEditMode::Edit, key);
}

void TPartnerListFrm::DeleteClick()
{
    const QString key = currentKey();
    if (key.isEmpty())
        return;
    // The list is reloaded only when deleteRow reports that a row was deleted. A refused or
    // unconfirmed delete leaves the list as it is.
    if (deleteRow(key))
        ReloadAfterSave();
}

void TPartnerListFrm::ExportClick()
{
    ExportGrid(this, DBGrid, exportTitle());
}

void TPartnerListFrm::PrintClick()
{
    printList();
}

namespace PartnerUi {

// The method is looked up by signature first, so a null opener or one without ReloadAfterSave() is
// skipped quietly. DirectConnection runs the reload before this call returns.
void ReloadOpener(QObject *parentFrm)
{
    if (parentFrm && parentFrm->metaObject()->indexOfMethod("ReloadAfterSave()") >= 0)
        QMetaObject::invokeMethod(parentFrm, "ReloadAfterSave", Qt::DirectConnection);
}

} // namespace PartnerUi
