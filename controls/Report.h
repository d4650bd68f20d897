#pragma once
// Printed documents: an HTML template under report/ filled with Mustache. Named data sets are
// sections ({{#frxDB_List}}...{{/frxDB_List}}) whose rows expose their columns by name,
// variables are tags ({{单据编号}}). The filled HTML is laid out by QTextDocument and shown in
// a print preview, printed, or written to PDF. A template with a syntax error produces an
// error page naming the line, so a broken template never prints as a blank sheet.
//
// Inside a template:
//   {{name}}                 a variable or a column of the current row, HTML-escaped; line
//                            breaks in the value become <br/>. {{{name}}} inserts it raw.
//   {{#set}}..{{/set}}       repeats for every row of a data set; {{^set}}..{{/set}} when empty.
//   {{_index}}               1-based row number inside a data set section.
//   {{#_first}}, {{^_last}}  true on the first / last row of a data set (a page break after
//                            every label but the last).
//   {{#_money}}..{{/_money}} the enclosed number with two decimals ("12.5000" -> "12.50").
//   {{#_qty}}..{{/_qty}}     the enclosed number with at most four decimals, no trailing zeros.
//   {{#_time}}..{{/_time}}   a moment given as its 14 digits shown "yyyy-MM-dd HH:mm:ss".
//   {{#x}}..{{/x}}           for a variable: shown only when x is not empty.
//   {{set_count}}            number of rows of the data set "set".
//   {{set_sum.nmoney}}       sum of a column of the data set "set" (exact decimal text).
//   {{#_barcode}}..{{/_barcode}}  the enclosed text as a barcode picture 36 x 16 mm (EAN-13,
//                            EAN-8 or Code 128, see Barcode.h); {{#_barcode_40x20}} sets the
//                            size in millimetres. Text that cannot be encoded shows as text.
//   {{#set_by3}}..{{/set_by3}}  the rows of "set" three at a time (any N up to 99), each group
//                            with the list {{#_cells}}..{{/_cells}} of its rows; the last group
//                            is filled up with blank cells in which {{#_blank}} is true;
//                            {{#_more}} is true in every cell but a group's last (a gap column).
// Names of variables and columns are matched without regard to letter case. Money values
// (QVariant holding Money) always show with two decimals. Document totals (amount due, paid,
// owing) are supplied as variables.
//
// Page set-up in the template's head (all optional, the default is A4 portrait, 10 mm margins):
//   <meta name="page" content="width: 58mm; height: auto; margin: 2mm 3mm">
//   <meta name="page-footer" content="共 [TotalPages] 页 第 [Page] 页">
// "height: auto" makes one page exactly as long as the content (receipt rolls).
#include "corepack_global.h"
#include "RowSet.h"

#include <QList>
#include <QMarginsF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class QObject;
class QWidget;

// The outcome of filling a template.
struct COREPACK_EXPORT TReportResult {
    QString html;   // the filled template; empty when error is set
    QString error;  // empty when the template was filled
    int line = 0;   // 1-based template line of the error, 0 when not tied to a line
    bool ok() const { return error.isEmpty(); }
};

// Page set-up read from a template's <meta name="page"> (millimetres).
struct COREPACK_EXPORT TReportPage {
    double width = 210;
    double height = 297;   // ignored when autoHeight
    bool autoHeight = false;
    QMarginsF margins{10, 10, 10, 10};
    QString footer;        // "[Page]" and "[TotalPages]" are replaced per page
    static TReportPage fromTemplate(const QString &templateText);
};

class COREPACK_EXPORT TReport {
public:
    // appPath: the program folder holding report/; empty = $VONA_APPPATH or the program's folder.
    explicit TReport(const QString &appPath = {});

    // Loads report/<name>.htm. `name` may be written as the callers know it ("Stockio",
    // "report\\stockio.fr3", "report/pos58.htm"); the file is found without regard to case.
    // An absolute path is used as is. Returns false when the file is missing or unreadable;
    // TemplatePath() still names where Design() will save a new template.
    bool LoadFromFile(const QString &name);
    // Template text given directly (tests, designer). Keeps TemplatePath().
    void SetTemplateText(const QString &text);
    QString TemplateText() const { return m_template; }
    QString TemplatePath() const { return m_path; }
    QString LoadError() const { return m_loadError; }

    // The file a template name stands for under appPath/report/ (existing file found without
    // regard to case; otherwise report/<Name>.htm as written).
    static QString ResolveTemplatePath(const QString &name, const QString &appPath = {});

    // Named data sets. A later call with the same name replaces the earlier rows.
    void AddDataSet(const QString &name, const RowSet &rows);
    void AddDataSet(const QString &name, const QStringList &columns, const QList<QVariantList> &rows);
    // A table object from another library: a model with invokable fields(), recordCount() and
    // value(int, QString) (the in-memory line tables), or any QAbstractItemModel (column
    // names from the horizontal header, values from Qt::EditRole).
    void AddDataSet(const QString &name, const QObject *table);
    void ClearDataSets();

    void SetVariable(const QString &name, const QVariant &value);
    // The value set for `name`; invalid when none was set.
    QVariant Variable(const QString &name) const;
    void ClearVariables();
    // Asked for every name the template uses that is neither a set variable, a data set nor
    // a column; an invalid QVariant leaves the name empty.
    void SetVariableProvider(std::function<QVariant(const QString &name)> provider);

    // The shop's own data as variables "公司名称", "公司地址", "公司电话", "小票附言" (the
    // receipt lines, one per line). `companyInfo` is a row of the companyinfo table
    // (columns companyname, address, tel, receiptlines); its first row is used.
    void SetCompanyInfo(const QString &name, const QString &address, const QString &tel,
                        const QString &receiptLines);
    void SetCompanyInfo(const RowSet &companyInfo);

    TReportResult Render() const;
    // What preview, print and PDF show: the filled template, or an error page.
    QString PageHtml() const;
    static QString ErrorPageHtml(const QString &templatePath, const TReportResult &error,
                                 const QString &templateText);

    // The name of what is printed: the preview's title, the print job's name and the proposed
    // PDF file name. Unset: the document's type and code when the variables "单据名称" and
    // "单据编号" are set ("采购进货 CG2612140101"), else the template's own title.
    void SetDocumentTitle(const QString &title) { m_documentTitle = title; }
    QString DocumentTitle() const;
    // "采购进货 CG2612140101.pdf": a title with what a file name cannot hold replaced.
    static QString PdfFileName(const QString &title);

    // Modal print preview (its print button asks for the printer) with a "导出PDF" action.
    void ShowPreview(QWidget *parent = nullptr) const;
    // Prints on the printer named (the default printer when empty or not installed),
    // `copies` copies; showDialog asks first and returns false when cancelled.
    bool Print(const QString &printerName = {}, int copies = 1, bool showDialog = false,
               QWidget *parent = nullptr) const;
    bool ExportPdf(const QString &path) const;
    // The template editor with live preview; "保存" writes the template back to
    // TemplatePath(). Returns true when it was saved at least once.
    bool Design(QWidget *parent = nullptr);

    // Page set-up of what PageHtml() shows: the template's, or A4 for an error page.
    TReportPage PageSetup() const;
    // Number of pages PageHtml() takes on that page set-up.
    int PageCount() const;

private:
    struct DataSet {
        QString name;
        QStringList columns;
        QList<QVariantList> rows;
    };
    QString m_appPath;
    QString m_path;
    QString m_template;
    QString m_loadError;
    QString m_documentTitle;
    QList<DataSet> m_dataSets;
    QList<QPair<QString, QVariant>> m_variables;
    std::function<QVariant(const QString &)> m_provider;
};
