#include "pMainFrm.h"

#include "pOffline.h"

#include "DateCn.h"
#include "DatePad.h"
#include "FormRegistry.h"
#include "MsgBox.h"
#include "pAbout.h"
#include "pAuxTools.h"
#include "pBackup.h"
#include "pCommandCatalog.h"
#include "pCommandUI.h"
#include "pCommon.h"
#include "pCommonUI.h"
#include "pDBOperator.h"
#include "pFormGuard.h"
#include "pHostLogin.h"
#include "pKernel.h"
#include "pMainPages.h"
#include "pModuleForms.h"
#include "pModuleTable.h"
#include "pSysConfCls.h"
#include "pVonaEvents.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFont>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLibrary>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <memory>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

const QString MainCaption = QStringLiteral("朗鸥商超管理系统V4.6");
const QString ProductName = QStringLiteral("朗鸥商超管理系统");
const QString PosKey = QStringLiteral("前台销售");
const QString PosClass = QStringLiteral("TPosSaleFrm");

#if defined(Q_OS_WIN)
const QString LibraryPattern = QStringLiteral("*.dll");
#elif defined(Q_OS_MACOS)
const QString LibraryPattern = QStringLiteral("*.dylib");
#else
const QString LibraryPattern = QStringLiteral("*.so");
#endif

// Text editors of the common desktops, the desktop's own first.
QStringList editorPrograms()
{
    const QString desktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP").toUpper();
    QStringList list;
    if (desktop.contains(u"KDE"))
        list << QStringLiteral("kwrite") << QStringLiteral("kate");
    else if (desktop.contains(u"XFCE"))
        list << QStringLiteral("mousepad");
    else if (desktop.contains(u"MATE"))
        list << QStringLiteral("pluma");
    list << QStringLiteral("gnome-text-editor") << QStringLiteral("gedit") << QStringLiteral("kwrite")
         << QStringLiteral("kate") << QStringLiteral("mousepad") << QStringLiteral("pluma") << QStringLiteral("xed")
         << QStringLiteral("featherpad") << QStringLiteral("l3afpad") << QStringLiteral("leafpad");
    return list;
}

QString firstProgram(const QStringList &names)
{
    for (const QString &n : names) {
        const QString path = QStandardPaths::findExecutable(n);
        if (!path.isEmpty())
            return path;
    }
    return {};
}

bool isPosForm(const QWidget *w)
{
    return w->metaObject()->className() == QByteArrayLiteral("TPosSaleFrm");
}

// The header: three pictures (left, middle stretched, right) with the product name and the
// store's name over them.
class THeaderPanel : public QWidget {
public:
    THeaderPanel(const QString &company, QWidget *parent)
        : QWidget(parent)
        , m_company(company)
    {
        setObjectName(QStringLiteral("Panel1"));
        setProperty("Tag", 99);
        setProperty("company", company);
        setFixedHeight(93);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    void setCompany(const QString &company)
    {
        if (company == m_company)
            return;
        m_company = company;
        setProperty("company", company);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        static const QPixmap middle(QStringLiteral(":/main/header/middle.svg"));
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const int h = height();
        const qreal dpr = devicePixelRatioF();
        // left and right keep their shape; the middle stretches between them
        const QPixmap left = SvgPixmap(QStringLiteral(":/main/header/left.svg"), QSize(420 * h / 93, h), dpr);
        const QPixmap right = SvgPixmap(QStringLiteral(":/main/header/right.svg"), QSize(360 * h / 93, h), dpr);
        const int lw = qRound(left.width() / left.devicePixelRatio());
        const int rw = std::min(qRound(right.width() / right.devicePixelRatio()), std::max(0, width() - lw));
        p.drawPixmap(QRect(lw, 0, width() - lw - rw, h), middle);
        p.drawPixmap(0, 0, left);
        p.drawPixmap(width() - rw, 0, right);

        // the product name beside the logo of the left picture
        const int textLeft = h + 14;
        QFont big(QStringLiteral("宋体"));
        big.setPixelSize(30);
        big.setBold(true);
        p.setFont(big);
        const QRect nameRect(textLeft, 12, width() - textLeft - rw, 40);
        p.setPen(QColor(0, 0, 0, 110));
        p.drawText(nameRect.translated(2, 2), Qt::AlignLeft | Qt::AlignVCenter, ProductName);
        p.setPen(Qt::white);
        p.drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter, ProductName);

        QFont small(QStringLiteral("宋体"));
        small.setPixelSize(16);
        p.setFont(small);
        p.setPen(QColor(0xdd, 0xee, 0xff));
        p.drawText(QRect(textLeft + 2, 54, width() - textLeft - rw, 26), Qt::AlignLeft | Qt::AlignVCenter,
                   m_company.isEmpty() ? QStringLiteral("版本：V4.6") : m_company);
    }

private:
    QString m_company;
};

// The navigation column's background with its picture at the bottom.
class TNavPanel : public QWidget {
public:
    explicit TNavPanel(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("Panel2"));
        setProperty("Tag", 99);
        setFixedWidth(177);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        static const QPixmap back(QStringLiteral(":/main/nav/back.svg"));
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawPixmap(rect(), back);
        // the picture at the bottom only where the buttons leave room for it
        const int bh = 150 * width() / 177;
        if (height() - bh > 7 * 58 + 20)
            p.drawPixmap(0, height() - bh,
                         SvgPixmap(QStringLiteral(":/main/nav/bottom.svg"), QSize(width(), bh), devicePixelRatioF()));
    }
};

} // namespace

QString BackupFileName(const QDateTime &at)
{
    const QString name = at.toString(QStringLiteral("yyyyMMddHHmm")) + QStringLiteral(".fbk");
    QString dir = SysConf().DBBackDirectory();
    if (!dir.isEmpty() && !dir.endsWith(u'/') && !dir.endsWith(u'\\'))
        dir += u'/';
    return dir + name;
}

QString StatusDateText(const QDateTime &at)
{
    static const char16_t *const Weekdays[] = {u"星期一", u"星期二", u"星期三", u"星期四",
                                               u"星期五", u"星期六", u"星期天"};
    const int dow = at.date().dayOfWeek(); // 1 = Monday .. 7 = Sunday
    QString text = at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (dow >= 1 && dow <= 7)
        text += u' ' + QString::fromUtf16(Weekdays[dow - 1]);
    return text + LunarStatusText(at.date());
}

int LoadPlugins(const QString &folder, TModuleTable &table, QMenu *menu,
                const std::function<void(const QString &caption)> &open)
{
    const QDir dir(folder);
    if (!dir.exists())
        return 0;
    int added = 0;
    const QStringList files = dir.entryList({LibraryPattern}, QDir::Files, QDir::Name);
    for (const QString &file : files) {
        const QString path = dir.absoluteFilePath(file);
        // Loaded first and left loaded, with or without the export, like every library here.
        QLibrary lib(path);
        if (!lib.load())
            continue;
        auto modalName = reinterpret_cast<GetDLLModalNameFn>(lib.resolve("GetDLLModalName"));
        if (!modalName)
            continue;
        const char16_t *raw = modalName();
        const QString caption = raw ? QString::fromUtf16(raw) : QString();
        if (caption.isEmpty() || table.contains(caption))
            break;
        if (!table.LoadPath(caption, path))
            break;
        auto *item = new QAction(caption, qApp);
        QObject::connect(item, &QAction::triggered, item, [open, caption] { open(caption); });
        menu->addAction(item);
        ++added;
    }
    return added;
}

TForm1::TForm1(QWidget *parent)
    : QMainWindow(parent)
    , m_factory([](const QString &key, const QString &cls) { return CreateModuleForm(key, cls, nullptr); })
    , m_clock([] { return QDateTime::currentDateTime(); })
{
    // The forms ask for "宋体"; give them an installed Chinese face of the same kind.
    QFont::insertSubstitutions(QStringLiteral("宋体"),
                               {QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC"),
                                QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("WenQuanYi Micro Hei")});

    setWindowTitle(MainCaption);
    setWindowIcon(QIcon(QStringLiteral(":/main/logo.svg")));
    setMinimumSize(1000, 700);
    // the whole work area also where no window manager maximises (a kiosk session)
    if (const QScreen *s = QGuiApplication::primaryScreen())
        resize(s->availableSize().expandedTo(minimumSize()));
    setWindowState(Qt::WindowMaximized);

    auto *central = new QWidget(this);
    m_client = new QStackedLayout(central);
    m_client->setContentsMargins(0, 0, 0, 0);
    auto *board = new QWidget(central);
    auto *boardLayout = new QVBoxLayout(board);
    boardLayout->setContentsMargins(0, 0, 0, 0);
    boardLayout->setSpacing(0);
    boardLayout->addWidget(buildHeader());
    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    QWidget *nav = buildNavigation();
    body->addWidget(nav);

    m_pageStack = new QStackedWidget(board);
    m_pages = {new TTransFrame(m_pageStack),  new TStorageMngFrame(m_pageStack), new TStatisticsFrame(m_pageStack),
               new TMemberFrame(m_pageStack), new TDailyFrame(m_pageStack),      new TSysConfFrame(m_pageStack)};
    const char *pageNames[] = {"TransFrame1",  "StorageMngFrame1", "StatisticsFrame1",
                               "MemberFrame1", "DailyFrame1",      "SysConfFrame1"};
    for (int i = 0; i < m_pages.size(); ++i) {
        TBaseFrame *page = m_pages[i];
        page->setObjectName(QLatin1String(pageNames[i]));
        m_pageStack->addWidget(page);
        connect(page, &TBaseFrame::commandClicked, this, &TForm1::Dispatch);
        connect(page, &TBaseFrame::lockClicked, this, &TForm1::LockSystem);
    }
    body->addWidget(m_pageStack, 1);
    boardLayout->addLayout(body, 1);
    m_client->addWidget(board);
    setCentralWidget(central);

    buildMenu();
    buildStatusBar();

    m_clockTimer = new QTimer(this);
    m_clockTimer->setObjectName(QStringLiteral("Timer1"));
    m_clockTimer->setInterval(1000);
    connect(m_clockTimer, &QTimer::timeout, this, &TForm1::refreshClock);
    m_clockTimer->start();
    refreshClock();

    // Hand freed heap back to the system now and then: the back office runs all day.
    m_trimTimer = new QTimer(this);
    m_trimTimer->setObjectName(QStringLiteral("Timer2"));
    m_trimTimer->setInterval(10000);
#if defined(__GLIBC__)
    connect(m_trimTimer, &QTimer::timeout, this, [] { malloc_trim(0); });
#endif
    m_trimTimer->start();

    LoadPlugins(AppPath() + QStringLiteral("plugins"), ModuleTable(), m_pluginMenu, [this](const QString &caption) {
        auto className = reinterpret_cast<GetFormClassNameFn>(ModuleTable().Resolve(caption, "GetFormClassName"));
        const char16_t *cls = className ? className() : nullptr;
        if (cls && CheckOperRight(this, PluginMenuCommand))
            openForm(caption, QString::fromUtf16(cls), 0);
    });

    ShowPage(0);
}

TForm1::~TForm1()
{
    try {
        WriteSysLog(HostState().CurOperID, QStringLiteral("操作员退出系统！"));
    } catch (...) {
        // the database may already be gone at the very end; the log line is not worth a crash
    }
}

QWidget *TForm1::buildHeader()
{
    return new THeaderPanel(companyName(), this);
}

QString TForm1::companyName() const
{
    try {
        if (DBOperator().connectionName().isEmpty())
            return {};
        return CompanyName(DBOperator());
    } catch (...) {
        return {};
    }
}

QWidget *TForm1::buildNavigation()
{
    auto *panel = new TNavPanel(this);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(10, 14, 10, 10);
    layout->setSpacing(6);
    m_navGroup = new QButtonGroup(this);
    m_navGroup->setExclusive(true);

    struct Nav {
        const char *name;
        const char16_t *caption;
        const char *icon;
    };
    const Nav navs[] = {
        {"fcImgBtn_Sale", u"业务处理", "trans"},        {"fcImgBtn_Stock", u"库存管理", "storage"},
        {"fcImgBtn_Storage", u"查询统计", "statistics"}, {"fcImgBtn_Report", u"会员管理", "member"},
        {"fcImgBtn_Daliy", u"基础资料", "daily"},        {"fcImgBtn_SysConf", u"系统设置", "sysconf"},
        {"fcImgBtn_Exit", u"退出系统", "exit"},
    };
    const QString style = QStringLiteral(
        "QToolButton { color: #e8f1ff; border: 1px solid transparent; border-radius: 8px;"
        " padding: 4px 8px; text-align: left; background: transparent; }"
        "QToolButton:hover { background: rgba(255, 255, 255, 38); border-color: rgba(255, 255, 255, 60); }"
        "QToolButton:checked { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fdfefe, stop:1 #d7e7fa);"
        " color: #123a6b; border-color: #9fc3ee; }"
        "QToolButton:pressed { background: rgba(0, 0, 0, 60); }");
    int index = 0;
    for (const Nav &n : navs) {
        auto *b = new QToolButton(panel);
        b->setObjectName(QLatin1String(n.name));
        b->setText(QString::fromUtf16(n.caption));
        b->setIcon(QIcon(QStringLiteral(":/main/nav/%1.svg").arg(QLatin1String(n.icon))));
        b->setIconSize(QSize(36, 36));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setFont(SongFont(16));
        b->setFixedHeight(52);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(style);
        layout->addWidget(b);
        if (index < 6) {
            b->setCheckable(true);
            m_navGroup->addButton(b, index);
        } else {
            connect(b, &QToolButton::clicked, this, &TForm1::AskToExit);
        }
        ++index;
    }
    connect(m_navGroup, &QButtonGroup::idClicked, this, &TForm1::ShowPage);
    layout->addStretch(1);
    return panel;
}

void TForm1::buildMenu()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));

    // Every coded item runs the dispatcher and carries its code, where the rights check finds it;
    // the catalogue gives the menus, their items and their order.
    QMap<QString, QMenu *> menus;
    for (const QString &group : CommandGroups()) {
        QMenu *menu = bar->addMenu(group);
        menus.insert(group, menu);
        for (const TCommandRow &r : CommandCatalog()) {
            if (r.Group != group || !r.InMenu)
                continue;
            if (r.SeparatorBefore)
                menu->addSeparator();
            QAction *a = menu->addAction(r.Caption);
            a->setProperty("Tag", r.Code);
            const int code = r.Code;
            connect(a, &QAction::triggered, this, [this, code] { Dispatch(code); });
        }
    }
    auto act = [this](QMenu *menu, const char16_t *caption, auto slot) {
        QAction *a = menu->addAction(QString::fromUtf16(caption));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };

    // the system menu ends with the items of the window itself, for everybody
    QMenu *sys = menus.value(FindCommandRow(BackupCommand)->Group);
    sys->addSeparator();
    act(sys, u"系统锁定", [this] { LockSystem(); });
    act(sys, u"重新登录", [this] { Relogin(); });
    act(sys, u"操作员交班", [this] { OperatorHandover(); });
    sys->addSeparator();
    act(sys, u"退出系统", [this] { AskToExit(); });

    const TCommandRow *plugins = FindCommandRow(PluginMenuCommand);
    QMenu *aux = menus.value(plugins->Group);
    act(aux, u"计算器", [this] { OpenCalculator(); });
    act(aux, u"记事本", [this] { OpenTextEditor(); });
    act(aux, u"万年历", [this] { OpenCalendar(); });
    aux->addSeparator();
    m_pluginMenu = aux->addMenu(plugins->Caption);
    m_pluginMenu->setObjectName(QStringLiteral("PluginMenu"));
    m_pluginMenu->menuAction()->setProperty("Tag", PluginMenuCommand);

    QMenu *help = bar->addMenu(QStringLiteral("软件帮助"));
    act(help, u"软件帮助", [this] { OpenHelp(); });
    act(help, u"软件主页", [this] { OpenHomePage(); });
    help->addSeparator();
    act(help, u"关于软件", [this] { ShowAbout(); });
}

void TForm1::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(false);
    struct Panel {
        const char16_t *text;
        int width;
        Qt::Alignment align;
    };
    const Panel panels[] = {
        {u"当前操作员：", 80, Qt::AlignRight | Qt::AlignVCenter},
        {u"", 120, Qt::AlignLeft | Qt::AlignVCenter},
        {u"当前日期：", 60, Qt::AlignLeft | Qt::AlignVCenter},
        {u"", 350, Qt::AlignLeft | Qt::AlignVCenter},
        {VendorLine, 300, Qt::AlignLeft | Qt::AlignVCenter},
    };
    for (const Panel &p : panels) {
        auto *label = new QLabel(QString::fromUtf16(p.text), bar);
        label->setAlignment(p.align);
        // never narrower than the text itself: a Chinese face may be wider than the design
        const int need = label->fontMetrics().horizontalAdvance(label->text()) + 12;
        label->setMinimumWidth(std::max(p.width, need));
        label->setFrameShape(QFrame::StyledPanel);
        label->setFrameShadow(QFrame::Sunken);
        bar->addWidget(label);
        m_panels << label;
    }
    // the date panel must hold the longest date, weekday and lunar text without jumping
    QLabel *date = m_panels[3];
    date->setMinimumWidth(std::max(
        350, date->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00 00:00:00 星期三 农历：闰十二廿十")) +
                 16));
}

void TForm1::refreshClock()
{
    m_panels[3]->setText(StatusDateText(m_clock()));
}

TBaseFrame *TForm1::currentPage() const
{
    return qobject_cast<TBaseFrame *>(m_pageStack->currentWidget());
}

void TForm1::ShowPage(int index)
{
    if (index < 0 || index >= m_pages.size())
        return;
    m_pageStack->setCurrentIndex(index);
    if (QAbstractButton *b = m_navGroup->button(index))
        b->setChecked(true);
}

void TForm1::Relogin()
{
    ReloginSequence(this);
}

void TForm1::Dispatch(int code)
{
    runCommand(code, TRefusalNotice::Show);
}

// Every route to a command ends here (menu, page, start-up), so the rights are checked where the
// command runs, whatever enabled or disabled the control that asked for it.
void TForm1::runCommand(int code, TRefusalNotice notice)
{
    const TCommandRow *c = FindCommandRow(code);
    if (!c || c->Kind == TCommandKind::Button)
        return;
    if (!CheckOperRight(this, code, notice))
        return;
    // A restore waits for the next start (made here or by vona-admin): work done until then
    // would be lost with the database it is swapped for.
    if (QFileInfo::exists(PendingRestoreMarker(AppPath()))) {
        ShowWarning(this, RestorePendingText());
        return;
    }
    // Without the server only the counter sells; everything else would read or write a
    // database that is not there.
    if (code != PosSaleCommand && SellingOffline(DBOperator())) {
        ShowWarning(this, NeedsServerMessage());
        return;
    }
    if (code == BackupCommand || code == RestoreCommand) {
        OpenBackupTool(code == BackupCommand ? 0 : 1);
        return;
    }
    if (c->Kind != TCommandKind::Form)
        return;
    if (code == PosSaleCommand && SysConf().PosWindowEmbed()) {
        openEmbeddedPos();
        return;
    }
    openForm(c->ModuleKey, c->FormClass, c->OpenTag, c->PassOperName ? "OperName" : nullptr);
}

void TForm1::openForm(const QString &key, const QString &className, int tag, const char *nameProperty)
{
    std::unique_ptr<QDialog> form(m_factory(key, className));
    if (!form)
        return;
    form->setProperty("Tag", tag);
    if (nameProperty)
        form->setProperty(nameProperty, HostState().CurOperName);
    form->exec();
}

QWidget *TForm1::embeddedPos() const
{
    const QList<QWidget *> children = centralWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *w : children)
        if (isPosForm(w))
            return w;
    return nullptr;
}

// The front counter as a borderless child that covers the whole client area and stays until
// it closes itself (or a re-login closes it).
void TForm1::openEmbeddedPos()
{
    if (embeddedPos())
        return;
    QDialog *pos = m_factory(PosKey, PosClass);
    if (!pos)
        return;
    pos->setParent(centralWidget(), Qt::Widget);
    connect(pos, &QDialog::finished, pos, &QObject::deleteLater);
    m_client->addWidget(pos);
    m_client->setCurrentWidget(pos);
    pos->show();
    pos->raise();
    pos->setFocus();
}

void TForm1::LockSystem()
{
    openForm(QStringLiteral("系统登录"), QStringLiteral("TLockSysFrm"), 0);
}

void TForm1::OperatorHandover()
{
    const QMetaObject *mo = FindFormClass(QStringLiteral("TOperChangeFrm"));
    if (!mo)
        return;
    std::unique_ptr<QDialog> form(CreateForm(mo, this));
    if (!form)
        return;
    // The shift began when this operator logged in.
    form->setProperty("ShiftStart", HostState().LoginTime.toString(QStringLiteral("yyyyMMddHHmmss")));
    if (form->exec() != QDialog::Accepted)
        return;
    if (!GuardSlot(this, [&] { QMetaObject::invokeMethod(form.get(), "AppendShiftLog"); }))
        return;
    form.reset();
    // The next operator takes over the workstation under their own name.
    Relogin();
}

void TForm1::OpenBackupTool(int mode)
{
    std::unique_ptr<QDialog> form(m_factory(QStringLiteral("数据库工具"), QStringLiteral("TfrmDBBackRestore")));
    if (!form)
        return;
    form->setProperty("Tag", mode);
    form->exec();
    const bool restored = form->property("RestoreDone").toBool();
    form.reset();
    // What would be entered from now on goes into the database the restore replaces: the
    // program ends and starts again on the restored one.
    if (restored) {
        m_restart = true;
        close();
    }
}

void TForm1::OpenCalculator()
{
    // Always the in-house calculator: a shop computer may have no desktop calculator at all.
    if (m_ownCalculator) {
        if (m_ownCalculator->isMinimized())
            m_ownCalculator->showNormal();
        m_ownCalculator->raise();
        m_ownCalculator->activateWindow();
        return;
    }
    m_ownCalculator = ShowCalculator(this);
}

void TForm1::OpenTextEditor()
{
    const QString program = firstProgram(editorPrograms());
    if (!program.isEmpty() && QProcess::startDetached(program, {}))
        return;
    ShowTextEditor(this);
}

void TForm1::OpenCalendar()
{
    ShowDatePad(this);
}

void TForm1::OpenHelp()
{
    ShowHelpWindow(this, AppPath() + QStringLiteral("help/"));
}

void TForm1::OpenHomePage()
{
    // The program's own pages are its home page: no address outside the shop is opened.
    ShowHelpWindow(this, AppPath() + QStringLiteral("help/"));
}

void TForm1::ShowAbout()
{
    TAboutFrm about(this);
    about.exec();
}

bool TForm1::event(QEvent *e)
{
    if (e->type() == VonaStatusBarEvent) {
        statusBar()->setVisible(static_cast<TVonaEvent *>(e)->wParam == 1);
        return true;
    }
    if (e->type() == VonaSettingsChangedEvent) {
        SysConf().LoadSet();
        HostState().CurLocalFlag = SysConf().LocalFlag();
        // the company information form says so too: the header shows the new name at once
        if (auto *header = dynamic_cast<THeaderPanel *>(findChild<QWidget *>(QStringLiteral("Panel1"))))
            header->setCompany(companyName());
        return true;
    }
    return QMainWindow::event(e);
}

void TForm1::showEvent(QShowEvent *e)
{
    QMainWindow::showEvent(e);
    // a window coming back from the task bar is not a new show
    if (e->spontaneous())
        return;
    // an operator without the counter's right gets the pages, not the counter
    if (SysConf().OpenInEmbed() && SysConf().PosWindowEmbed())
        runCommand(PosSaleCommand, TRefusalNotice::Quiet);
    m_panels[1]->setText(HostState().CurOperName);
    ApplyOperRights(this);
}

void TForm1::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_F2 && e->modifiers() == Qt::NoModifier) {
        AskToExit();
        return;
    }
    QMainWindow::keyPressEvent(e);
}

void TForm1::AskToExit()
{
    // A stray F2 (it opens drop-downs on many forms) or a slip onto the exit button must not
    // end the day's work.
    if (AskYesNo(this, QStringLiteral("确定要退出系统吗？")))
        close();
}

bool TForm1::posHoldsUnsavedSale()
{
    QList<QWidget *> candidates = QApplication::topLevelWidgets();
    candidates += findChildren<QWidget *>();
    for (QWidget *w : candidates) {
        if (!isPosForm(w) || !w->isVisible())
            continue;
        TVonaEvent question(VonaUnsavedSaleQuery);
        QCoreApplication::sendEvent(w, &question);
        if (question.result == VonaUnsavedSaleAnswer)
            return true;
    }
    return false;
}

// Runs the database tool on its own (iAuto 1) into a file named after this minute. A missing
// or failing tool must not keep the operator from leaving: nothing is reported. The tool hands
// the backup to a helper that finishes it after this program has ended (iDetach 1), so the
// window goes at once and the next start does not wait for the backup.
void TForm1::backupOnExit()
{
    try {
        std::unique_ptr<QDialog> tool(m_factory(QStringLiteral("数据库工具"), QStringLiteral("TfrmDBBackRestore")));
        if (!tool)
            return;
        tool->setProperty("Tag", 0);
        tool->setProperty("iAuto", 1);
        tool->setProperty("iDetach", 1);
        tool->setProperty("StrFile", BackupFileName(m_clock()));
        tool->exec();
    } catch (...) {
    }
}

// The window folds in on itself, one pixel from every side per step.
void TForm1::shrinkAway()
{
    // headless platforms have no window shapes to fold
    const QString platform = QGuiApplication::platformName();
    if (!isVisible() || platform == u"offscreen" || platform == u"minimal")
        return;
    QRect r = rect();
    const int steps = std::min(r.width(), r.height()) / 2;
    if (steps <= 0)
        return;
    // about a third of a second however large the screen
    const qint64 totalMs = 350;
    QElapsedTimer clock;
    clock.start();
    for (int i = 1; !r.isEmpty(); ++i) {
        r.adjust(1, 1, -1, -1);
        setMask(r.isEmpty() ? QRegion(0, 0, 1, 1) : QRegion(r));
        const qint64 due = totalMs * i / steps;
        if (clock.elapsed() < due) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            const qint64 left = due - clock.elapsed();
            if (left > 0)
                QThread::msleep(static_cast<unsigned long>(left));
        }
    }
}

void TForm1::closeEvent(QCloseEvent *e)
{
    if (m_closing) {
        e->ignore();
        return;
    }
    if (posHoldsUnsavedSale()) {
        ShowError(this, QStringLiteral("前台销售还有数据没有保存，请先处理前台数据！"));
        e->ignore();
        return;
    }
    m_closing = true;
    // Not when the program starts again on a restored database: the former file is kept anyway.
    if (SysConf().SysExitIdx() == 1 && !m_restart)
        backupOnExit();
    shrinkAway();
    // hidden first, so the full window does not flash back before it goes
    hide();
    clearMask();
    m_closing = false;
    e->accept();
}
