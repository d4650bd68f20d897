/*
 * Builds the common period list window. The tool bar holds "导出EXCEL", a separator and "关闭窗口". The
 * filter row holds the period chooser, the find label and box, "查询" and a stretch, above a grid
 * that takes the remaining height. Subclasses call Lead, AddPrint and AddFilter after this
 * constructor has run. "查询" runs the subclass's RunQuery inside GuardSlot.
 */
#include "PeriodListForm.h"

#include "DataGrid.h"
#include "GridExport.h"
#include "GridPrint.h"
#include "PeriodChooser.h"
#include "pFormGuard.h"
#include "pSearch.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

TPeriodListForm::TPeriodListForm(QWidget *parent, const TListShape &shape)
    : TBaseForm(parent)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    setWindowTitle(shape.Title);
    resize(shape.Width, shape.Height);
    m_bar = new QToolBar(this);
    m_bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_export = m_bar->addAction(QStringLiteral("导出EXCEL"));
    m_bar->addSeparator();
    QAction *actClose = m_bar->addAction(QStringLiteral("关闭窗口"));
    actClose->setObjectName(QStringLiteral("actClose"));

    auto *filter = new QWidget(this);
    FPeriod = new TPeriodChooser(filter);
    FPeriod->setObjectName(QStringLiteral("Period"));
    edtFind = new QLineEdit(filter);
    edtFind->setObjectName(QStringLiteral("edtFind"));
    edtFind->setMaxLength(MaxSearchText);
    edtFind->setPlaceholderText(shape.FindHint);
    edtFind->setProperty("ownEnter", true);
    btnQuery = new QPushButton(QStringLiteral("查询"), filter);
    btnQuery->setObjectName(QStringLiteral("btnQuery"));
    m_filters = new QHBoxLayout(filter);
    m_filters->addWidget(FPeriod);
    m_filters->addWidget(new QLabel(shape.FindCaption, filter));
    m_filters->addWidget(edtFind);
    m_filters->addWidget(btnQuery);
    m_filters->addStretch();

    DBGridEh1 = new TDataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(4, 0, 4, 4);
    main->addWidget(m_bar);
    main->addWidget(filter);
    main->addWidget(DBGridEh1, 1);
    // The window title becomes the export's name.
    connect(m_export, &QAction::triggered, this, [this] { ExportGrid(this, DBGridEh1, windowTitle()); });
    connect(actClose, &QAction::triggered, this, &TPeriodListForm::reject);
    connect(btnQuery, &QPushButton::clicked, this, [this] { GuardSlot(this, [this] { RunQuery(); }); });
    // Enter clicks the button, so it takes the same guarded path as "查询".
    connect(edtFind, &QLineEdit::returnPressed, btnQuery, &QPushButton::click);
}

// An action added through ToolBar() lands after "关闭窗口"; this moves it in front of the export
// action and returns it for further setup.
QAction *TPeriodListForm::Lead(QAction *action)
{
    m_bar->removeAction(action);
    m_bar->insertAction(m_export, action);
    return action;
}

void TPeriodListForm::AddPrint(const QString &title)
{
    auto *print = new QAction(QStringLiteral("打印"), m_bar);
    const QList<QAction *> actions = m_bar->actions();
    const qsizetype at = actions.indexOf(m_export);
    // Inserts before whatever follows the export action, the separator as built; if the export
    // action is last, the print action is appended.
    m_bar->insertAction(at + 1 < actions.size() ? actions.at(at + 1) : nullptr, print);
    connect(print, &QAction::triggered, this, [this, title] {
        TGridPrintOptions o;
        o.title = title;
        PrintPreviewGrid(this, DBGridEh1, o);
    });
}

// Label and control are inserted at m_filterAt, which starts just after the period chooser and
// advances by two. The first filter takes positions 1 and 2, the next 3 and 4, so filters keep
// their call order before the find label.
void TPeriodListForm::AddFilter(const QString &caption, QWidget *control)
{
    QWidget *host = FPeriod->parentWidget();
    control->setParent(host);
    m_filters->insertWidget(m_filterAt++, new QLabel(caption, host));
    m_filters->insertWidget(m_filterAt++, control);
}
