#pragma once
// The spreadsheet import ("导入商品信息资料" / "导入会员信息资料"): choose a file and a sheet, see
// its rows, import them all or none. `iFlag` 0 imports goods, 1 members. While it runs the
// progress shows and "取消" stops it without leaving anything behind.
#include "BaseForm.h"
#include "SheetReader.h"

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class TDataGrid;

class TImportFrm : public TBaseForm {
    Q_OBJECT
    Q_PROPERTY(int iFlag READ iFlag WRITE setIFlag)

public:
    Q_INVOKABLE explicit TImportFrm(QWidget *parent = nullptr);
    // Creates the window for `mode`, shows it modally and returns its result (1 after an import).
    static int ShowForm(int mode, QWidget *parent = nullptr);

    int iFlag() const { return FFlag; }
    void setIFlag(int flag);

    // Reads the file and shows its first sheet; false (with the reason shown) when it cannot.
    bool OpenFile(const QString &path);
    void SheetChosen(int index);
    void StartClick();
    void CancelClick() { FCancel = true; }

    TDataGrid *grid() const { return DBGrid; }
    QString status() const;

private:
    void ChooseFileClick();

    QPushButton *btnChoose, *btnStart, *btnCancel, *btnClose;
    QLabel *lblPath, *lblStatus;
    QComboBox *cbSheet;
    TDataGrid *DBGrid;
    QProgressBar *Progress;
    TWorkbook FBook;
    int FFlag = 0;
    bool FCancel = false;
    bool FImported = false;
};
