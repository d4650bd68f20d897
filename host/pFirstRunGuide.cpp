/*
 * A dialog that lists whether the company information, staff, operators and the two type lists are
 * set, and opens the form for each through the caller's dispatcher. Every step button runs its
 * command through m_run and then calls refresh, which reloads the first-run state from the
 * database and repaints each step's status label. The "不再显示" choice is kept per user in QSettings.
 * Offer checks that flag, and the database's Fresh state, before it builds the dialog at all.
 */
#include "pFirstRunGuide.h"

#include "pDBOperator.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

namespace {

std::unique_ptr<QSettings> guideSettings()
{
    // A new settings object per call, so each read or write of the flag goes through its own
    // QSettings, which is written back when the pointer is destroyed at the end of the statement.
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("vonamng"),
                                       QStringLiteral("firstrun"));
}

} // namespace

TFirstRunGuide::TFirstRunGuide(TDBOperator &db, std::function<void(int)> run, QWidget *parent)
    : QDialog(parent)
    , m_db(db)
    , m_run(std::move(run))
{
    setWindowTitle(QStringLiteral("开店向导"));
    setObjectName(QStringLiteral("TFirstRunGuide"));

    auto *intro = new QLabel(QStringLiteral("欢迎使用！开始第一笔进货和销售之前，请完成下面几项设置。\n"
                                            "每一项都可以跳过，以后在“系统设置”和“基础资料”中随时完成。"),
                             this);
    intro->setWordWrap(true);

    auto *grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    m_company = addStep(grid, 0, QStringLiteral("1. 单位信息（店名、地址、电话，印在小票和单据上）"),
                        QStringLiteral("设置单位信息"), "btnCompany", CompanyCommand);
    m_staff = addStep(grid, 1, QStringLiteral("2. 第一位员工（进货、销售单据的经办人）"),
                      QStringLiteral("添加员工"), "btnStaff", StaffCommand);
    m_operators = addStep(grid, 2, QStringLiteral("3. 操作员（登录本系统的账号和权限）"),
                          QStringLiteral("操作员管理"), "btnOperators", OperatorsCommand);
    // The usual types come with a new database; the store sees them here and changes them in
    // their own lists.
    m_types = addStep(grid, 3, QStringLiteral("4. 库存变动类型（报损、报溢、赠送……）和收支类型（房租、水电费、工资……）"),
                      QStringLiteral("库存变动类型"), "btnChangeTypes", ChangeTypesCommand);
    // The cost types have no row of their own: their button sits in a fourth column of the
    // change-types row, and both counts decide that row's status.
    m_costTypes = new QPushButton(QStringLiteral("收支类型"), this);
    m_costTypes->setObjectName(QStringLiteral("btnCostTypes"));
    grid->addWidget(m_costTypes, 3, 3);
    connect(m_costTypes, &QPushButton::clicked, this, [this] {
        if (m_run)
            m_run(CostTypesCommand);
        refresh();
    });

    auto *later = new QPushButton(QStringLiteral("以后再说"), this);
    later->setObjectName(QStringLiteral("btnLater"));
    auto *off = new QPushButton(QStringLiteral("不再显示"), this);
    off->setObjectName(QStringLiteral("btnTurnOff"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(later);
    buttons->addWidget(off);

    auto *root = new QVBoxLayout(this);
    root->addWidget(intro);
    root->addSpacing(8);
    root->addLayout(grid);
    root->addSpacing(8);
    root->addLayout(buttons);

    connect(later, &QPushButton::clicked, this, &QDialog::reject);
    connect(off, &QPushButton::clicked, this, [this] {
        SetTurnedOff(true);
        accept();
    });
    // The labels are filled before the dialog first shows, so no step starts with an empty status.
    refresh();
    m_company.button->setFocus();
}

TFirstRunGuide::Step TFirstRunGuide::addStep(QGridLayout *grid, int row, const QString &what, const QString &button,
                                             const char *name, int code)
{
    Step s;
    s.status = new QLabel(this);
    s.status->setObjectName(QLatin1StringView(name) + QStringLiteral("Status"));
    s.button = new QPushButton(button, this);
    s.button->setObjectName(QLatin1StringView(name));
    grid->addWidget(new QLabel(what, this), row, 0);
    grid->addWidget(s.status, row, 1);
    grid->addWidget(s.button, row, 2);
    connect(s.button, &QPushButton::clicked, this, [this, code] {
        if (m_run)
            m_run(code);
        refresh();
    });
    return s;
}

void TFirstRunGuide::showStep(const Step &step, bool done, const QString &doneText)
{
    step.status->setText(done ? doneText : QStringLiteral("未设置"));
    step.status->setStyleSheet(done ? QStringLiteral("color: #1a7f37;") : QStringLiteral("color: #b42318;"));
}

// On a DbError m_state keeps its last value, which before any successful read is the
// default-constructed state.
void TFirstRunGuide::refresh()
{
    try {
        m_state = LoadFirstRunState(m_db);
    } catch (const DbError &) {
        // what was read last stays on show; the steps themselves report their failures
    }
    showStep(m_company, m_state.CompanySet, QStringLiteral("已设置"));
    showStep(m_staff, m_state.StaffCount > 0, QStringLiteral("%1 位员工").arg(m_state.StaffCount));
    // More than one operator is needed, so a store with only its administrator shows 未设置 in red;
    // with two operators the label reads "2 个操作员" in green.
    showStep(m_operators, m_state.OperatorCount > 1, QStringLiteral("%1 个操作员").arg(m_state.OperatorCount));
    showStep(m_types, m_state.ChangeTypeCount > 0 && m_state.CostTypeCount > 0,
             QStringLiteral("%1 种变动类型、%2 种收支类型").arg(m_state.ChangeTypeCount).arg(m_state.CostTypeCount));
}

bool TFirstRunGuide::TurnedOff()
{
    return guideSettings()->value(QStringLiteral("GuideOff"), false).toBool();
}

void TFirstRunGuide::SetTurnedOff(bool off)
{
    guideSettings()->setValue(QStringLiteral("GuideOff"), off);
}

// Returns false without showing anything when the flag is set, the store is not Fresh, or the
// state cannot be read. Otherwise it runs the guide modally and returns true, whether the guide
// was closed with "以后再说" or "不再显示".
bool TFirstRunGuide::Offer(TDBOperator &db, std::function<void(int)> run, QWidget *parent)
{
    if (TurnedOff())
        return false;
    try {
        if (!LoadFirstRunState(db).Fresh())
            return false;
    } catch (const DbError &) {
        return false;
    }
    TFirstRunGuide guide(db, std::move(run), parent);
    guide.exec();
    return true;
}
