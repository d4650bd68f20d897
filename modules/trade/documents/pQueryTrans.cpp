/*
 * A dialog that lists the purchase or sale documents of a period, depending on sales(), with the
 * lines of the current document shown beneath. Query reads the first DocsPage documents and keeps
 * the filter in FFilter. Scrolling to the bottom calls readMore, which reads on from lastDoc with
 * the same filter until a short page clears FMore; exporting and list printing call readAll first.
 * loadDetails reloads FLines whenever the current document's code changes, tracked in FLinesCode.
 * FormShow must run before Query, since it builds the columns and type choices that Query and the
 * grids rely on.
 */
#include "pQueryTrans.h"

#include "DataGrid.h"
#include "GridExport.h"
#include "LookupCombo.h"
#include "MsgBox.h"
#include "PeriodChooser.h"
#include "Report.h"
#include "TransQueryRules.h"
#include "pCommandUI.h"
#include "pCommonUI.h"
#include "pDBOperator.h"
#include "pFormGuard.h"
#include "pKernel.h"
#include "pSearch.h"
#include "pSysConfCls.h"
#include "pWorkContext.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// This replaceable prompt is shared by every instance of the form. While it holds a callable,
// RemoveCurrent calls it for the removal reason instead of showing its own input dialog.
TQueryTransFrm::TReasonPrompt &reasonPrompt()
{
    static TQueryTransFrm::TReasonPrompt prompt;
    return prompt;
}

// Pink for a document with money still open, as the list has always shown it.
const QColor OwedColor(250, 163, 237);

// Documents read at a time as the list scrolls.
constexpr int DocsPage = 200;

} // namespace

// Passing an empty prompt brings back the built-in dialog.
void TQueryTransFrm::SetReasonPrompt(TReasonPrompt prompt)
{
    reasonPrompt() = std::move(prompt);
}

TQueryTransFrm::TQueryTransFrm(QWidget *parent)
    : TBaseForm(parent)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    resize(1000, 640);

    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The delete tool runs RemoveCurrent, which asks for confirmation and a reason before anything
    // is removed.
    actDelete = AddToolCommand(ToolBar, {QStringLiteral("删除单据"), "actDelete", {CommandId::DeleteRecordExportReport}},
                               [this] { RemoveCurrent(); });
    auto *exportMenu = new QMenu(this);
    QAction *exportDocs = exportMenu->addAction(QStringLiteral("导出单据列表"));
    QAction *exportLines = exportMenu->addAction(QStringLiteral("导出单据明细"));
    actExport = AddToolCommand(ToolBar, {QStringLiteral("导出EXCEL"), "actExport", {CommandId::PurchaseQuery}});
    actExport->setMenu(exportMenu);
    auto *printMenu = new QMenu(this);
    QAction *printList = printMenu->addAction(QStringLiteral("打印单据列表"));
    QAction *printDoc = printMenu->addAction(QStringLiteral("打印单据信息"));
    actPrintPos = printMenu->addAction(QStringLiteral("打印小票"));
    actPrint = AddToolCommand(ToolBar, {QStringLiteral("打印"), "actPrint", {CommandId::SupplierPaymentQuery}});
    actPrint->setMenu(printMenu);
    // InstantPopup makes a click on the export and print buttons open their menus, since those
    // actions have no handler of their own.
    for (QAction *a : {actExport, actPrint})
        if (auto *b = qobject_cast<QToolButton *>(ToolBar->widgetForAction(a)))
            b->setPopupMode(QToolButton::InstantPopup);
    ToolBar->addSeparator();
    actClose = ToolBar->addAction(QStringLiteral("关闭窗口"));
    actClose->setObjectName(QStringLiteral("actClose"));

    auto *filter = new QWidget(this);
    Period = new TPeriodChooser(filter);
    Period->setObjectName(QStringLiteral("Period"));
    cbType = new QComboBox(filter);
    cbType->setObjectName(QStringLiteral("cbType"));
    lblPartner = new QLabel(filter);
    DBL_FInd = new TLookupCombo(filter);
    DBL_FInd->setObjectName(QStringLiteral("DBL_FInd"));
    DBL_FInd->setMinimumWidth(180);
    DBL_FInd->lineEdit()->setMaxLength(MaxSearchText);
    // The filter is installed on both the combo and its line edit, so Enter is seen whichever of
    // them has focus.
    DBL_FInd->installEventFilter(this);
    DBL_FInd->lineEdit()->installEventFilter(this);
    DBL_FInd->lineEdit()->setProperty("ownEnter", true);
    edtCode = new QLineEdit(filter);
    edtCode->setObjectName(QStringLiteral("edtCode"));
    edtCode->setMaxLength(MaxSearchText);
    btnQuery = new QPushButton(QStringLiteral("查询"), filter);
    btnQuery->setObjectName(QStringLiteral("btnQuery"));
    auto *fl = new QHBoxLayout(filter);
    fl->addWidget(new QLabel(QStringLiteral("查询日期："), filter));
    fl->addWidget(Period);
    fl->addWidget(new QLabel(QStringLiteral("单据类型："), filter));
    fl->addWidget(cbType);
    fl->addWidget(lblPartner);
    fl->addWidget(DBL_FInd);
    fl->addWidget(new QLabel(QStringLiteral("单据编号："), filter));
    fl->addWidget(edtCode);
    fl->addWidget(btnQuery);
    fl->addStretch();

    DBGridEh1 = new TDataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh2 = new TDataGrid(this);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    auto *split = new QSplitter(Qt::Vertical, this);
    // Each grid is reparented into a titled container that belongs to the splitter, so the label
    // and the grid resize together as one pane.
    auto boxed = [split](const QString &title, QWidget *grid) {
        auto *w = new QWidget(split);
        auto *l = new QVBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(new QLabel(title, w));
        grid->setParent(w);
        l->addWidget(grid);
        return w;
    };
    split->addWidget(boxed(QStringLiteral("单据列表"), DBGridEh1));
    split->addWidget(boxed(QStringLiteral("单据明细"), DBGridEh2));
    // The list pane gets three parts of the extra height for every two given to the lines pane.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);

    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(4, 0, 4, 4);
    main->addWidget(ToolBar);
    main->addWidget(filter);
    main->addWidget(split, 1);

    connect(actClose, &QAction::triggered, this, &TQueryTransFrm::reject);
    connect(exportDocs, &QAction::triggered, this, [this] {
        // The rest of the list is read before export, so the file holds every matching document.
        // If that read fails, GuardSlot returns false and nothing is exported.
        if (GuardSlot(this, [this] { readAll(); }))
            ExportGrid(this, DBGridEh1, windowTitle());
    });
    connect(exportLines, &QAction::triggered, this, [this] { ExportGrid(this, DBGridEh2, windowTitle()); });
    connect(printList, &QAction::triggered, this, [this] { print(0); });
    connect(printDoc, &QAction::triggered, this, [this] { print(1); });
    connect(actPrintPos, &QAction::triggered, this, [this] { print(2); });
    connect(btnQuery, &QPushButton::clicked, this, [this] { GuardSlot(this, [this] { Query(); }); });
    connect(DBGridEh1, &TDataGrid::currentRowChanged, this, [this] { GuardSlot(this, [this] { loadDetails(); }); });
    // The next page is read when the last rows come into sight.
    connect(DBGridEh1->view()->verticalScrollBar(), &QAbstractSlider::valueChanged, this, [this](int value) {
        // The valueChanged signal fires on every scroll step; a page is read only while FMore is
        // set and the bar has reached its maximum.
        if (FMore && value >= DBGridEh1->view()->verticalScrollBar()->maximum())
            GuardSlot(this, [this] { readMore(); });
    });
}

void TQueryTransFrm::FormShow()
{
    // Operator rights are applied on every show, before the family-dependent captions and items
    // are set.
    ApplyOperRights(this);
    const bool s = sales();
    setWindowTitle(s ? QStringLiteral("销售单查询") : QStringLiteral("采购单查询"));
    cbType->clear();
    // The first item is the all-types entry, which transDocsWhere turns into a prefix match over
    // the whole family.
    cbType->addItems(s ? QStringList{QStringLiteral("所有"), QStringLiteral("销售出库"), QStringLiteral("销售退货")}
                       : QStringList{QStringLiteral("所有"), QStringLiteral("采购进货"), QStringLiteral("采购退货")});
    lblPartner->setText(s ? QStringLiteral("会    员：") : QStringLiteral("供 货 商："));
    DBL_FInd->setColumnCaptions(s ? QStringLiteral("会员编号") : QStringLiteral("供货商编号"),
                                s ? QStringLiteral("会员名称") : QStringLiteral("供货商名称"));
    // Receipt printing is offered only for sales; FillReport's kind 2 reads the member points
    // column that only the sale list has.
    actPrintPos->setVisible(s);

    QList<TGridColumn> cols{
        TGridColumn(QStringLiteral("transcode"), QStringLiteral("单据编号")).footerLabel(QStringLiteral("合计")),
        TGridColumn(QStringLiteral("transdate"), QStringLiteral("单据日期")).count(),
        TGridColumn(QStringLiteral("transtype"), QStringLiteral("单据类型")),
        TGridColumn(QStringLiteral("csid"), s ? QStringLiteral("会员编号") : QStringLiteral("供货商编号")),
        TGridColumn(QStringLiteral("csname"), s ? QStringLiteral("会员名称") : QStringLiteral("供货商名称")),
        TGridColumn(QStringLiteral("transmoney"), QStringLiteral("单据金额"), QStringLiteral("0.00")).money().sum(),
        TGridColumn(QStringLiteral("paidmoney"), QStringLiteral("已付金额"), QStringLiteral("0.00")).money().sum(),
        TGridColumn(QStringLiteral("offersmoney"), QStringLiteral("优惠金额"), QStringLiteral("0.00")).money().sum(),
        TGridColumn(QStringLiteral("qkmoney"), QStringLiteral("欠款金额"), QStringLiteral("0.00")).money().sum(),
        TGridColumn(QStringLiteral("StaffName"), QStringLiteral("经手人")),
        TGridColumn(QStringLiteral("remark"), QStringLiteral("备注信息")),
        TGridColumn(QStringLiteral("opername"), QStringLiteral("操作员")),
    };
    DBGridEh1->setColumns(cols);
    DBGridEh1->setFrozenColumns(2);
    // The colour is recomputed per row from qkmoney: zero means white, anything else (including a
    // negative amount) means the owed colour.
    DBGridEh1->setRowColorRule([this](int row) {
        return DBGridEh1->model()->money(row, QStringLiteral("qkmoney")).isZero() ? QColor(Qt::white) : OwedColor;
    });
    // The panel reads a document's money lines only when it is opened. A failed read is reported
    // by GuardSlot and leaves the panel grid empty.
    DBGridEh1->setDetailPanel(
        [this](int row, QWidget *parent) -> QWidget * {
            auto *g = new TDataGrid(parent);
            g->setColumns({TGridColumn(QStringLiteral("eventdate"), QStringLiteral("日期时间")),
                           TGridColumn(QStringLiteral("checkoutname"), QStringLiteral("结算方式")),
                           TGridColumn(QStringLiteral("checkoutmoney"), QStringLiteral("金额"), QStringLiteral("0.00")).money(),
                           TGridColumn(QStringLiteral("paycode"), QStringLiteral("付款单号"))});
            GuardSlot(this, [&] {
                g->setRowSet(TransMoneyLines(DBOperator(), DBGridEh1->model()->text(row, QStringLiteral("transcode"))));
            });
            return g;
        },
        QSize(500, 160));

    QList<TGridColumn> lines{
        TGridColumn(QStringLiteral("GoodsID"), QStringLiteral("商品编号")).footerLabel(QStringLiteral("合计")),
        TGridColumn(QStringLiteral("GoodsName"), QStringLiteral("商品名称")),
        TGridColumn(QStringLiteral("Unit"), QStringLiteral("单位")),
        TGridColumn(QStringLiteral("Spec"), QStringLiteral("规格型号")),
        TGridColumn(QStringLiteral("IsZS"), QStringLiteral("赠品")).picks({{0, QStringLiteral("否")}, {1, QStringLiteral("是")}}),
        TGridColumn(QStringLiteral("goodsprice"), QStringLiteral("单价"), QStringLiteral("0.00")).money(),
        TGridColumn(QStringLiteral("rebate"), QStringLiteral("折扣"), QStringLiteral("#0.00")).number(),
        TGridColumn(QStringLiteral("reprice"), QStringLiteral("折后单价"), QStringLiteral("0.00")).money(),
        TGridColumn(QStringLiteral("num"), QStringLiteral("数量")).number().sum(),
        TGridColumn(QStringLiteral("nmoney"), QStringLiteral("合计金额"), QStringLiteral("0.00")).money().sum(),
        TGridColumn(QStringLiteral("gremark"), QStringLiteral("备注信息")),
    };
    // Indices 6 and 7 are the rebate and reprice columns of the list above, hidden for purchases;
    // reordering that list would hide the wrong columns.
    if (!s) {
        lines[6].hidden();
        lines[7].hidden();
    }
    DBGridEh2->setColumns(lines);

    Period->resetToToday();
    // Suppliers are few and listed at once; members are found by what is typed (Enter).
    loadPartners({});
    DBL_FInd->lineEdit()->setPlaceholderText(s ? QStringLiteral("输入会员编号、名称或电话后回车") : QString());
    // The first query runs with today's period, no partner and no code.
    Query();
}

void TQueryTransFrm::loadPartners(const QString &text)
{
    // The 1/0 cast relies on Sale and Purchase having those enum values.
    DBL_FInd->setRows(KeyNamePairs(TransPartners(DBOperator(), TTransFamily(sales() ? 1 : 0), text), QStringLiteral("csid"),
                                   QStringLiteral("csname")));
    // Clearing the key after every reload keeps the partner filter empty until the user chooses
    // one from the new rows.
    DBL_FInd->setCurrentKey(QString());
}

QString TQueryTransFrm::partnerID() const
{
    return DBL_FInd->currentKey();
}

bool TQueryTransFrm::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == DBL_FInd || watched == DBL_FInd->lineEdit()) && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        // Enter is taken over only while no partner is chosen. Once a key is selected, Enter
        // passes on to the base form unchanged.
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && partnerID().isEmpty()) {
            const QString text = DBL_FInd->currentText().trimmed();
            GuardSlot(this, [&] { loadPartners(text); });
            if (DBL_FInd->count() > 0)
                DBL_FInd->showPopup();
            // Returning true consumes the Enter, so it does not also trigger the dialog's default
            // handling.
            return true;
        }
    }
    return TBaseForm::eventFilter(watched, event);
}

void TQueryTransFrm::Query()
{
    TTransFilter f;
    f.Family = TTransFamily(sales() ? 1 : 0);
    f.TransType = cbType->currentText();
    f.From = Period->fromDate();
    f.To = Period->toDate();
    f.PartnerID = partnerID();
    f.CodeText = edtCode->text();
    // The shop always comes from the work context, so the list never shows other storages'
    // documents.
    f.ShopID = CurrentWorkContext().ShopID;
    FDocs = QueryTransDocs(DBOperator(), f, TRowPage{0, DocsPage});
    // The filter is saved only after a successful read. Later pages use it even if the controls
    // have changed since.
    FFilter = f;
    // A full page is taken to mean there may be more. With exactly 200 matches FMore is set, and
    // the next readMore gets no rows and clears it.
    FMore = FDocs.count() >= DocsPage;
    DBGridEh1->setRowSet(FDocs);
    // With everything already read, the grid's own sums and count are correct, so the aggregate
    // statement is skipped.
    if (FMore) {
        // the footer tells the whole list, not the documents read so far
        const TTransDocsSummary sum = TransDocsSummary(DBOperator(), f);
        DBGridEh1->model()->setResultSums({{QStringLiteral("transmoney"), QVariant::fromValue(sum.TransMoney)},
                                           {QStringLiteral("paidmoney"), QVariant::fromValue(sum.PaidMoney)},
                                           {QStringLiteral("offersmoney"), QVariant::fromValue(sum.OffersMoney)},
                                           {QStringLiteral("qkmoney"), QVariant::fromValue(sum.QkMoney)}});
        DBGridEh1->model()->setResultCount(sum.Count);
    }
    // The detail grid is refreshed for whatever row the new list has made current.
    loadDetails();
}

// This needs at least one record; both callers return early on an empty grid before calling it.
TTransDocKey TQueryTransFrm::lastDoc() const
{
    const TGridModel *m = DBGridEh1->model();
    const int last = m->recordCount() - 1;
    return {m->text(last, QStringLiteral("transdate")), m->text(last, QStringLiteral("transcode"))};
}

bool TQueryTransFrm::readMore()
{
    if (!FMore || DBGridEh1->model()->recordCount() == 0)
        return false;
    const RowSet next = QueryTransDocsAfter(DBOperator(), FFilter, lastDoc(), DocsPage);
    // A short page ends the reading, so later scrolls issue no further queries.
    FMore = next.count() >= DocsPage;
    appendDocs(next);
    return next.count() > 0;
}

void TQueryTransFrm::readAll()
{
    // When nothing more is pending, or the list is empty, this does nothing, so calling it twice
    // is harmless.
    if (!FMore || DBGridEh1->model()->recordCount() == 0)
        return;
    // the rest in one statement
    const RowSet rest = QueryTransDocsAfter(DBOperator(), FFilter, lastDoc());
    // The unlimited read returns everything that is left, so FMore can be cleared without checking
    // the count.
    FMore = false;
    appendDocs(rest);
}

void TQueryTransFrm::appendDocs(const RowSet &rows)
{
    // Appending rows can move the current row. The old index is put back so the detail grid and
    // any open panel keep their document.
    const int current = DBGridEh1->currentRow();
    DBGridEh1->model()->appendRowSet(rows);
    if (current >= 0 && DBGridEh1->currentRow() != current)
        DBGridEh1->setCurrentRow(current);
}

void TQueryTransFrm::loadDetails()
{
    const int r = DBGridEh1->currentRow();
    const QString code = r >= 0 ? DBGridEh1->model()->text(r, QStringLiteral("transcode")) : QString();
    // The same non-empty code skips the reload, which keeps appends and repaints from re-reading
    // the lines. An empty code always clears the grid.
    if (code == FLinesCode && !code.isEmpty())
        return;
    FLinesCode = code;
    FLines = code.isEmpty() ? RowSet{}
                            : TransDocLines(DBOperator(), TTransFamily(sales() ? 1 : 0), code,
                                            DBGridEh1->model()->text(r, QStringLiteral("csid")));
    DBGridEh2->setRowSet(FLines);
}

void TQueryTransFrm::RemoveCurrent()
{
    const int r = DBGridEh1->currentRow();
    if (r < 0)
        return;
    const QString code = DBGridEh1->model()->text(r, QStringLiteral("transcode"));
    if (!AskYesNo(this, QStringLiteral("单据删除后将不能恢复，您确定删除该单据吗？")))
        return;
    QString reason;
    if (reasonPrompt()) {
        reason = reasonPrompt()();
    } else {
        QInputDialog dlg(this);
        dlg.setWindowTitle(SysHintTitle);
        dlg.setLabelText(QStringLiteral("请填写删除原因"));
        dlg.setTextValue(QString());
        if (dlg.exec() != QDialog::Accepted)
            return;
        reason = dlg.textValue();
    }
    // An empty or blank reason ends the removal silently, as does cancelling the dialog.
    if (reason.trimmed().isEmpty())
        return;
    // GuardSlot reports a refusal or database error and returns false, leaving the list untouched.
    if (!GuardSlot(this, [&] { RemoveTransDocument(DBOperator(), CurrentWorkContext(), code, reason); }))
        return;
    // Clearing the cached code makes loadDetails re-read the lines after the re-query, even if
    // another document now has the same code as before.
    FLinesCode.clear();
    GuardSlot(this, [this] { Query(); });
}

bool TQueryTransFrm::FillReport(TReport &report, int kind)
{
    const bool s = sales();
    const int r = DBGridEh1->currentRow();
    // This check is made before anything else, so an empty list prints nothing for any kind.
    if (DBGridEh1->model()->recordCount() == 0)
        return false;
    TDBOperator &db = DBOperator();
    report.SetCompanyInfo(CompanyInfoRow(db));
    if (kind == 0) {
        // Reads the rest of the list so the printed list is complete; this can throw, and print's
        // GuardSlot catches it.
        readAll();
        DBGridEh1->sortBy(QStringLiteral("csid"));
        RowSet rows;
        rows.columns = FDocs.columns;
        // viewRows gives model record indices in the order the sort shows them, so the report rows
        // follow the csid order.
        for (int rec : DBGridEh1->viewRows())
            rows.rows << DBGridEh1->model()->rowSet().rows.value(rec);
        report.LoadFromFile(QStringLiteral("salestocktrans"));
        report.AddDataSet(QStringLiteral("frxDB_List"), rows);
        report.SetVariable(QStringLiteral("开始日期"), Period->fromText());
        report.SetVariable(QStringLiteral("结束日期"), Period->toText());
        report.SetVariable(QStringLiteral("单据名称"), s ? QStringLiteral("销售单据统计") : QStringLiteral("采购单据统计"));
        report.SetVariable(QStringLiteral("往来单位"), s ? QStringLiteral("会    员：") : QStringLiteral("供 货 商："));
        return true;
    }
    // The document forms need both a current row and its loaded lines; otherwise nothing is
    // printed.
    if (r < 0 || FLines.isEmpty())
        return false;
    const RowSet doc = DBGridEh1->model()->rowSet();
    const QVariantMap values = TransDocPrintValues(db, TTransFamily(s ? 1 : 0), doc, r);
    for (auto it = values.begin(); it != values.end(); ++it)
        report.SetVariable(it.key(), it.value());
    report.AddDataSet(QStringLiteral("frxDB_List"), FLines);
    report.AddDataSet(QStringLiteral("frxDBDataset2"), TransModeMoney(db, doc.text(r, QStringLiteral("transcode"))));
    if (kind == 1) {
        report.LoadFromFile(s ? QStringLiteral("saleio") : QStringLiteral("Stockio"));
        return true;
    }
    QString title = SysConf().PosSmallTitle();
    report.LoadFromFile(QStringLiteral("pos58"));
    // Each '/' in the configured title becomes a line break on the receipt.
    report.SetVariable(QStringLiteral("标题"), title.replace(u'/', u'\n'));
    report.SetVariable(QStringLiteral("销售单号"), doc.text(r, QStringLiteral("transcode")));
    report.SetVariable(QStringLiteral("收银员"), CurrentWorkContext().OperID);
    report.SetVariable(QStringLiteral("当前积分"), doc.value(r, QStringLiteral("integral")));
    // The change is always printed as 0, since this reprint has no cash payment to take change
    // from.
    report.SetVariable(QStringLiteral("找零"), 0);
    report.SetVariable(QStringLiteral("脚注"), SysConf().PosSmallFooter());
    report.SetVariable(QStringLiteral("小票备注"), doc.text(r, QStringLiteral("remark")));
    return true;
}

void TQueryTransFrm::print(int kind)
{
    GuardSlot(this, [&] {
        TReport report;
        if (!FillReport(report, kind))
            return;
        if (kind == 2) {
            // The receipt count is at least 1 even when the setting is 0 or negative; a failed
            // print only shows a warning.
            if (!report.Print(SysConf().PrinterName(), std::max(1, SysConf().PosPrintCount()), false, this))
                ShowWarning(this, QStringLiteral("小票没有打印出来，请检查打印机！"));
        } else
            report.ShowPreview(this);
        // The list print sorted the grid by csid, so the current row is reset to the first shown
        // row, or -1 when the view is empty.
        if (kind == 0)
            DBGridEh1->setCurrentRow(DBGridEh1->viewRows().value(0, -1));
    });
}
