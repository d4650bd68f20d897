#pragma once
// The main window of the back office: header, navigation column, six pages of picture
// buttons, the main menu, the status bar, and the exit with its automatic backup.
#include <QDateTime>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <functional>

class QActionGroup;
class QButtonGroup;
class QDialog;
class QLabel;
class QMenu;
class QProcess;
class QStackedLayout;
class QStackedWidget;
class QTimer;
class QToolButton;
class TBaseFrame;
class TModuleTable;
enum class TRefusalNotice;

// The backup file written on exit: DBBackDirectory, then the minute of `at` as twelve digits
// (year, month, day, hour, minute) and ".fbk".
QString BackupFileName(const QDateTime &at);
// The status bar's date panel: date and time, the weekday and the lunar date.
QString StatusDateText(const QDateTime &at);

// Lists the plug-in libraries of `folder` in name order. A library that answers
// GetDLLModalName is stored in `table` under that caption and gets an item in `menu` (owned by
// the application object) that calls `open` with the caption. A library without the export
// gets nothing; a caption that is already in the table ends the listing. Returns the number
// of items added.
int LoadPlugins(const QString &folder, TModuleTable &table, QMenu *menu,
                const std::function<void(const QString &caption)> &open);

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    // Creates a form of another library by key and class name, unshown; null when the library,
    // its exports or the class are missing. The caller owns the form.
    using FormFactory = std::function<QDialog *(const QString &key, const QString &className)>;

    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // Where forms come from (the module table unless a test says otherwise) and what time it is.
    void setFormFactory(FormFactory factory) { m_factory = std::move(factory); }
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    QList<TBaseFrame *> pages() const { return m_pages; }
    TBaseFrame *currentPage() const;
    QMenu *pluginMenu() const { return m_pluginMenu; }
    QLabel *statusPanel(int index) const { return m_panels.value(index); }
    // The embedded front counter, when one is open.
    QWidget *embeddedPos() const;
    // A restore was made: once the window has closed, the program starts again.
    bool restartWanted() const { return m_restart; }

public slots:
    void Relogin();
    // Runs the command of a picture button or menu item when the operator holds its right.
    void Dispatch(int code);
    void ShowPage(int index);
    // "退出系统" and F2: closes the main window after the operator says yes.
    void AskToExit();
    void LockSystem();
    void OperatorHandover();
    void OpenBackupTool(int mode);
    void OpenCalculator();
    void OpenTextEditor();
    void OpenCalendar();
    void OpenHelp();
    void OpenHomePage();
    void ShowAbout();

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildNavigation();
    void buildMenu();
    void buildStatusBar();
    void refreshClock();
    void runCommand(int code, TRefusalNotice notice);
    void openForm(const QString &key, const QString &className, int tag, const char *nameProperty = nullptr);
    void openEmbeddedPos();
    bool posHoldsUnsavedSale();
    void backupOnExit();
    void shrinkAway();
    QString companyName() const;

    FormFactory m_factory;
    std::function<QDateTime()> m_clock;
    QStackedLayout *m_client = nullptr;
    QStackedWidget *m_pageStack = nullptr;
    QList<TBaseFrame *> m_pages;
    QButtonGroup *m_navGroup = nullptr;
    QMenu *m_pluginMenu = nullptr;
    QList<QLabel *> m_panels;
    QTimer *m_clockTimer = nullptr;
    QTimer *m_trimTimer = nullptr;
    QPointer<QWidget> m_ownCalculator;
    bool m_closing = false;
    bool m_restart = false; // a restore was made: the program starts again on the restored database
};
