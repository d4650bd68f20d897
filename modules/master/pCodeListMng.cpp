/*
 * Implements the frame shared by the small code lists. setupList, called from a list's
 * constructor, sets the caption, key column and grid columns and builds the tool bar commands.
 * FormShow then applies the operator's rights and loads the grid through the list's queryRows().
 * Add, edit and delete read the key of the current grid row and hand it to the list's editor or
 * delete steps. ReloadParentList lets an edit dialog refresh the list by calling LoadData by name.
 */
#include "pCodeListMng.h"

#include "BusyLock.h"
#include "DataGrid.h"
#include "GridExport.h"
#include "KeyedList.h"
#include "MsgBox.h"
#include "pCommandUI.h"
#include "pCommonUI.h"
#include "pDBOperator.h"
#include "pFormGuard.h"

#include <QAction>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
QList<int> rightsOf(int tag)
{
    // A tag of zero or less gives the command no rights to check, the same as the export command.
    return tag > 0 ? QList<int>{tag} : QList<int>{};
}
} // namespace

TCodeListMngFrm::TCodeListMngFrm(QWidget *parent)
    : TBaseForm(parent)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    DBGrid = new TDataGrid(this);
    DBGrid->setObjectName(QStringLiteral("DBGrid1"));
    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(4, 4, 4, 4);
    top->addWidget(ToolBar1);
    // The grid takes all the height the tool bar leaves.
    top->addWidget(DBGrid, 1);
    resize(680, 440);
}

void TCodeListMngFrm::setupList(const QString &caption, const QString &keyField, const QList<TGridColumn> &columns,
                                const TRightsTags &tags)
{
    setWindowTitle(caption);
    FKeyField = keyField;
    DBGrid->setColumns(columns);

    ActAdd = AddToolCommand(ToolBar1, {QStringLiteral("添加"), "ActAdd", rightsOf(tags.add), Qt::Key_F2, true},
                            [this] { AddClick(); });
    ActAdd->setToolTip(QStringLiteral("添加[F2]"));
    ActEdit = AddToolCommand(ToolBar1, {QStringLiteral("修改"), "ActEdit", rightsOf(tags.edit), Qt::Key_F5, true},
                             [this] { EditClick(); });
    ActEdit->setToolTip(QStringLiteral("修改[F5]"));
    // F3 belongs to the grid's filter row; Delete on the grid deletes.
    ActDelete = AddToolCommand(ToolBar1, {QStringLiteral("删除"), "ActDelete", rightsOf(tags.remove), {}, true},
                               [this] { DeleteClick(); });
    ActDelete->setToolTip(QStringLiteral("删除[Delete]"));
    ToolBar1->addSeparator();
    ActExport = AddToolCommand(ToolBar1, {QStringLiteral("导出EXCEL"), "ActExport", {}, {}, true}, [this] { ExportClick(); });

    // The grid's Delete key goes through the same action as the tool button, so it gets the same
    // check and the same question.
    connect(DBGrid, &TDataGrid::deleteKeyPressed, ActDelete, &QAction::trigger);
}

void TCodeListMngFrm::FormShow()
{
    // Rights are applied before the first load, and the grid then takes focus so the keys above
    // act on it.
    ApplyOperRights(this);
    LoadData();
    DBGrid->setFocus();
}

QString TCodeListMngFrm::currentKey() const
{
    return ListUi::CurrentKey(DBGrid, FKeyField);
}

void TCodeListMngFrm::LoadData()
{
    // A failing query is reported here: it must not escape a show event or a click handler.
    GuardSlot(this, [&] {
        ListUi::Reload(DBGrid, FKeyField, [this] { return queryRows(); });
    });
}

void TCodeListMngFrm::openEditor(TEditMode mode, const QString &key)
{
    ListUi::RunEditor(this, createEditor(), mode, editorKeyProperty(), key);
}

void TCodeListMngFrm::AddClick()
{
    openEditor(TEditMode::Add, {});
}

void TCodeListMngFrm::EditClick()
{
    const QString key = currentKey();
    // With no current row, as in an empty list, nothing happens.
    if (key.isEmpty())
        return;
    openEditor(TEditMode::Edit, key);
}

void TCodeListMngFrm::DeleteClick()
{
    const QString key = currentKey();
    if (key.isEmpty())
        return;
    // A refusal from checkDelete is shown and stops here, before the question is asked.
    if (!GuardSlot(this, [&] { ThrowIfRefused(checkDelete(key)); }))
        return;
    if (!AskYesNo(this, deleteQuestion()))
        return;
    // The list reloads after the delete, whether the delete went through or was refused.
    GuardSlot(this, [&] { ThrowIfRefused(doDelete(key)); });
    LoadData();
}

void TCodeListMngFrm::ExportClick()
{
    ExportGrid(this, DBGrid, windowTitle());
}

namespace CodeListUi {

void ReloadParentList(QObject *parentFrm)
{
    // invokeMethod finds LoadData by name, so it reaches only a parent whose LoadData can be
    // invoked with no arguments, as this frame's can. A null parent is ignored.
    if (parentFrm)
        QMetaObject::invokeMethod(parentFrm, "LoadData");
}

} // namespace CodeListUi
