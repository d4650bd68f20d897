/*
 * Builds and runs the operator's shift-handover dialog. FormShow fills in the operator, the local
 * flag and the shift's start and end times, then runs QueryData to fetch the shift's money rows
 * into the grid, and loadNextOperators to fill the list of operators who may take over. The
 * confirm button checks both times and the next operator's password, then asks before accepting.
 * The print button turns the grid rows and the edits into a report preview. AppendShiftLog reads
 * the same edits into a log row, so it needs the widgets to still hold what was entered.
 */
#include "pOperChange.h"

#include "pOffline.h"

#include "DataGrid.h"
#include "FormRegistry.h"
#include "LabeledEdit.h"
#include "LookupCombo.h"
#include "MoneyEdit.h"
#include "MsgBox.h"
#include "Report.h"
#include "pFormGuard.h"
#include "pKernel.h"

#include <QDateTime>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {
// Registers the form's meta-object with FormClassRegistrar during static initialisation; the
// constructor is Q_INVOKABLE, so the meta-object can construct the form.
const FormClassRegistrar registrar{&TOperChangeFrm::staticMetaObject};
// The one format used both to write times into the edits and to read them back, so timeText can
// round-trip what FormShow writes.
const QString TimeLayout = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// The mask accepts only digits in the nineteen positions and keeps the dashes, space and colons
// fixed, which matches TimeLayout; a partly typed value still shows the mask's blanks, and
// timeText turns it into an empty string.
QLineEdit *TimeEdit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1StringView(name));
    e->setInputMask(QStringLiteral("9999-99-99 99:99:99"));
    return e;
}
} // namespace

// buildInfo must run before buildButtons, because buildButtons adds its row to the vertical layout
// that buildInfo installs on the form.
TOperChangeFrm::TOperChangeFrm(QWidget *parent)
    : TBaseForm(parent)
{
    setWindowTitle(QStringLiteral("操作员交班"));
    resize(520, 600);
    buildInfo();
    buildButtons();
}

void TOperChangeFrm::buildInfo()
{
    LumLabeledEdit1 = new TLabeledEdit(QStringLiteral("操作员："), this);
    LumLabeledEdit1->setObjectName(QStringLiteral("LumLabeledEdit1"));
    LumLabeledEdit1->setReadOnly(true);
    LumLabeledEdit2 = new TLabeledEdit(QStringLiteral("本机标识："), this);
    LumLabeledEdit2->setObjectName(QStringLiteral("LumLabeledEdit2"));
    LumLabeledEdit2->setReadOnly(true);
    auto *who = new QHBoxLayout;
    who->addWidget(LumLabeledEdit1);
    who->addWidget(LumLabeledEdit2);

    auto *times = new QGroupBox(QStringLiteral("当班起止时间"), this);
    MaskEdit1 = TimeEdit(times, "MaskEdit1");
    MaskEdit2 = TimeEdit(times, "MaskEdit2");
    auto *tl = new QHBoxLayout(times);
    tl->addWidget(new QLabel(QStringLiteral("从"), times));
    tl->addWidget(MaskEdit1);
    tl->addWidget(new QLabel(QStringLiteral("到"), times));
    tl->addWidget(MaskEdit2);

    auto *money = new QGroupBox(QStringLiteral("帐务信息"), this);
    DBGridEh1 = new TDataGrid(money);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setReadOnly(true);
    DBGridEh1->setSortable(false);
    DBGridEh1->setColumns({TGridColumn(QStringLiteral("ItemName"), QString()).withWidth(260),
                           TGridColumn(QStringLiteral("ItemValue"), QString(), QStringLiteral("0.00")).money()});
    DBGridEh1->model()->setFields({QStringLiteral("ItemName"), QStringLiteral("ItemValue")});
    (new QVBoxLayout(money))->addWidget(DBGridEh1);

    auto *hand = new QGroupBox(QStringLiteral("上交下放款项"), this);
    ATCurrencyEdit1 = new TMoneyEdit(hand);
    ATCurrencyEdit1->setObjectName(QStringLiteral("ATCurrencyEdit1"));
    ATCurrencyEdit2 = new TMoneyEdit(hand);
    ATCurrencyEdit2->setObjectName(QStringLiteral("ATCurrencyEdit2"));
    auto *hl = new QFormLayout(hand);
    hl->addRow(QStringLiteral("上交金额："), ATCurrencyEdit1);
    hl->addRow(QStringLiteral("下放备用金："), ATCurrencyEdit2);

    auto *next = new QGroupBox(QStringLiteral("交班操作员"), this);
    DBLookupComboboxEh1 = new TLookupCombo(next);
    DBLookupComboboxEh1->setObjectName(QStringLiteral("DBLookupComboboxEh1"));
    DBLookupComboboxEh1->setColumnCaptions(QStringLiteral("编号"), QStringLiteral("名称"));
    LabeledEdit2 = new TLabeledEdit(QStringLiteral("操作员密码："), next);
    LabeledEdit2->setObjectName(QStringLiteral("LabeledEdit2"));
    LabeledEdit2->edit()->setEchoMode(QLineEdit::Password);
    auto *nl = new QHBoxLayout(next);
    nl->addWidget(new QLabel(QStringLiteral("操作员："), next));
    nl->addWidget(DBLookupComboboxEh1, 1);
    nl->addWidget(LabeledEdit2, 1);

    auto *note = new QGroupBox(QStringLiteral("交班备注"), this);
    LabeledEdit1 = new TLabeledEdit(QStringLiteral("备注信息："), note);
    LabeledEdit1->setObjectName(QStringLiteral("LabeledEdit1"));
    LabeledEdit1->setMaxLength(500);
    (new QVBoxLayout(note))->addWidget(LabeledEdit1);

    auto *root = new QVBoxLayout(this);
    root->addLayout(who);
    root->addWidget(times);
    root->addWidget(money, 1);
    root->addWidget(hand);
    root->addWidget(next);
    root->addWidget(note);
}

void TOperChangeFrm::buildButtons()
{
    Button1 = new QPushButton(QStringLiteral("打印"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("确定"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button3 = new QPushButton(QStringLiteral("取消"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button4 = new QPushButton(QStringLiteral("重新统计"), this);
    Button4->setObjectName(QStringLiteral("Button4"));
    // With auto-default off, pressing Enter in an edit does not press whichever of these buttons
    // last had focus.
    for (QPushButton *b : {Button1, Button2, Button3, Button4})
        b->setAutoDefault(false);
    auto *bl = new QHBoxLayout;
    bl->addWidget(Button4);
    bl->addWidget(Button1);
    bl->addStretch();
    bl->addWidget(Button2);
    bl->addWidget(Button3);
    // This cast is only sound because buildInfo set a QVBoxLayout on this form first.
    static_cast<QVBoxLayout *>(layout())->addLayout(bl);
    // Printing and recounting can throw TRefused from buildReport or QueryData, so both run inside
    // GuardSlot. Confirm wraps its own checks so that it can tell whether they passed.
    connect(Button1, &QPushButton::clicked, this, [this] { GuardSlot(this, [this] { print(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { confirm(); });
    connect(Button3, &QPushButton::clicked, this, &TOperChangeFrm::reject);
    connect(Button4, &QPushButton::clicked, this, [this] { GuardSlot(this, [this] { QueryData(); }); });
}

// Parsing against TimeLayout rejects the mask's blanks and impossible values such as a 13th month
// or minute 61, and both give an empty string. Re-formatting a valid time returns it in canonical
// form.
QString TOperChangeFrm::timeText(const QLineEdit *edit)
{
    const QDateTime t = QDateTime::fromString(edit->text(), TimeLayout);
    return t.isValid() ? t.toString(TimeLayout) : QString();
}

void TOperChangeFrm::FormShow()
{
    const THostState &hs = HostState();
    LumLabeledEdit1->setText(QStringLiteral("[%1]%2").arg(hs.CurOperID, hs.CurOperName));
    LumLabeledEdit2->setText(hs.CurLocalFlag);
    // ShiftStart is expected as 14 digits. An empty or malformed value fails to parse, so the
    // start falls back to the login time if that is valid, and otherwise to 00:00:00 today.
    QDateTime start = QDateTime::fromString(m_shiftStart, QStringLiteral("yyyyMMddHHmmss"));
    if (!start.isValid())
        start = hs.LoginTime.isValid() ? hs.LoginTime : QDateTime(QDate::currentDate(), QTime(0, 0));
    MaskEdit1->setText(start.toString(TimeLayout));
    // The end time is reset to the current moment each time the form is shown.
    MaskEdit2->setText(QDateTime::currentDateTime().toString(TimeLayout));
    // QueryData clears the grid only after its time checks pass. Clearing here as well means a
    // refused time leaves an empty grid rather than rows from an earlier showing.
    DBGridEh1->model()->clearRows();
    QueryData();
    loadNextOperators();
}

void TOperChangeFrm::QueryData()
{
    // The second argument of TRefused names the edit at fault by its object name. The start time
    // is checked first, so when both times are bad only the start is reported.
    const QString start = timeText(MaskEdit1);
    const QString end = timeText(MaskEdit2);
    if (start.isEmpty())
        throw TRefused(QStringLiteral("请输入正确的开始时间！"), QStringLiteral("MaskEdit1"));
    if (end.isEmpty())
        throw TRefused(QStringLiteral("请输入正确的结束时间！"), QStringLiteral("MaskEdit2"));
    // The money is queried for the current operator between the two canonical times, as strings in
    // TimeLayout form.
    const QList<TShiftMoneyRow> rows = ShiftMoney(DBOperator(), HostState().CurOperID, start, end);
    // A recount over a time with no money shows none: the old figures would no longer be true.
    TGridModel *m = DBGridEh1->model();
    m->clearRows();
    for (const TShiftMoneyRow &r : rows)
        m->appendRow({{QStringLiteral("ItemName"), r.ItemName}, {QStringLiteral("ItemValue"), QVariant::fromValue(r.ItemValue)}});
    // Sales rung up while the server was gone are in the drawer but not yet in the figures above.
    if (const TQueuedSales q = QueuedOfflineSales(); q.Count > 0)
        m->appendRow({{QStringLiteral("ItemName"), QStringLiteral("离线销售 %1 张（尚未上传服务器，未计入以上金额）").arg(q.Count)},
                      {QStringLiteral("ItemValue"), QVariant::fromValue(q.Amount)}});
}

void TOperChangeFrm::loadNextOperators()
{
    // Each result row gives an operid key and an opername caption for the lookup list.
    const RowSet rs = NextOperators(DBOperator(), HostState().CurOperID);
    QList<std::pair<QString, QString>> rows;
    for (int i = 0; i < rs.count(); ++i)
        rows.append({rs.text(i, QStringLiteral("operid")), rs.text(i, QStringLiteral("opername"))});
    DBLookupComboboxEh1->setRows(rows);
    // An empty key leaves no operator chosen, so the next operator has to be picked explicitly
    // each time the form is shown.
    DBLookupComboboxEh1->setCurrentKey(QString());
}

// ok becomes true only if the guarded lambda runs to its end. A TRefused thrown by any check
// leaves it false, so no question is asked and the dialog stays open.
void TOperChangeFrm::confirm()
{
    bool ok = false;
    GuardSlot(this, [&] {
        if (timeText(MaskEdit1).isEmpty())
            throw TRefused(QStringLiteral("请输入正确的开始时间！"), QStringLiteral("MaskEdit1"));
        if (timeText(MaskEdit2).isEmpty())
            throw TRefused(QStringLiteral("请输入正确的结束时间！"), QStringLiteral("MaskEdit2"));
        // CheckHandover returns a message only when the chosen operator and password are refused.
        // The password field is cleared before the refusal, so it has to be typed again.
        if (const auto bad = CheckHandover(DBOperator(), DBLookupComboboxEh1->currentKey(), LabeledEdit2->text())) {
            LabeledEdit2->clear();
            throw TRefused(*bad);
        }
        ok = true;
    });
    // The dialog is accepted only after all checks pass and the user answers yes; a no leaves it
    // open with everything as entered.
    if (ok && AskYesNo(this, QStringLiteral("确定开始交班吗？")))
        accept();
}

// ShiftTime records when the row is written, separately from the shift's end time. The
// global-scope call at the end reaches the free function of the same name; without :: it would
// call this member again.
void TOperChangeFrm::AppendShiftLog()
{
    TShiftLogRow row;
    row.OperID = HostState().CurOperID;
    row.StartTime = timeText(MaskEdit1);
    row.EndTime = timeText(MaskEdit2);
    row.ShiftTime = QDateTime::currentDateTime().toString(TimeLayout);
    row.ShiftMoney = ATCurrencyEdit1->value();
    row.Withdrawal = ATCurrencyEdit2->value();
    row.NextOperID = DBLookupComboboxEh1->currentKey();
    row.Remark = LabeledEdit1->text().trimmed();
    ::AppendShiftLog(DBOperator(), row);
}

// An empty grid returns null, so printing does nothing. The report template is loaded before any
// data is added, so a missing file throws before any work is spent on the rows.
std::unique_ptr<TReport> TOperChangeFrm::buildReport() const
{
    const TGridModel *m = DBGridEh1->model();
    if (m->recordCount() == 0)
        return nullptr;
    auto report = std::make_unique<TReport>();
    if (!report->LoadFromFile(QStringLiteral("report\\shiftrpt.fr3")))
        throw TRefused(QStringLiteral("报表文件不存在：%1").arg(report->TemplatePath()));
    QList<QVariantList> rows;
    // Every grid row is copied, including the offline-sales note row that QueryData appends, so
    // the printout matches what is on screen.
    for (int r = 0; r < m->recordCount(); ++r)
        rows << QVariantList{m->value(r, QStringLiteral("ItemName")), m->value(r, QStringLiteral("ItemValue"))};
    report->AddDataSet(QStringLiteral("frxDB_Shift"), {QStringLiteral("ItemName"), QStringLiteral("ItemValue")}, rows);
    // Strips everything but digits. A time shown as yyyy-MM-dd HH:mm:ss becomes the 14-digit
    // yyyyMMddHHmmss form, the same form as ShiftStart.
    auto digits = [](const QLineEdit *e) { return QString(e->text()).remove(QRegularExpression(QStringLiteral("[^0-9]"))); };
    report->SetVariable(QStringLiteral("本机标识"), LumLabeledEdit2->text());
    report->SetVariable(QStringLiteral("操作员"), LumLabeledEdit1->text());
    report->SetVariable(QStringLiteral("开始时间"), digits(MaskEdit1));
    report->SetVariable(QStringLiteral("结束时间"), digits(MaskEdit2));
    report->SetVariable(QStringLiteral("上交金额"), QVariant::fromValue(ATCurrencyEdit1->value()));
    report->SetVariable(QStringLiteral("下放金额"), QVariant::fromValue(ATCurrencyEdit2->value()));
    report->SetVariable(QStringLiteral("备注信息"), LabeledEdit1->text());
    report->SetVariable(QStringLiteral("打印时间"), QDateTime::currentDateTime().toString(TimeLayout));
    return report;
}

void TOperChangeFrm::print()
{
    // A null report, meaning an empty grid, shows no preview; the report is freed when this scope
    // ends.
    if (const std::unique_ptr<TReport> report = buildReport())
        report->ShowPreview(this);
}
