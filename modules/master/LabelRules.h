#pragma once
// Barcode and shelf labels: the goods offered for labels and the rows a label template prints.
#include "RowSet.h"
#include "pRowPage.h"

#include <QString>

class TDBOperator;

// The label templates under report/ and what the operator calls them.
struct TLabelLayout {
    QString Template; // report/<Template>.htm
    QString Caption;
};
// The 40 x 30 mm thermal label first (one label a page), then the A4 sheet of 3 x 8 shelf labels.
const QList<TLabelLayout> &LabelLayouts();

// Goods in use with their base unit whose number, barcode or simple code holds `text`
// anywhere (the name is not searched), in the category `categoryID` and its sub-categories
// (empty: every category), in goods order, one page.
RowSet LabelCandidates(TDBOperator &db, const QString &text, const QString &categoryID, const TRowPage &page = {});

// The fields of a label row, in the order the selected list keeps them.
const QStringList &LabelFields();

// The rows the template prints, one per label (a goods item selected twice prints twice): the
// label fields, and the same values under the names the templates also use ("商品编码",
// "商品名称", "规格型号", "单位", "产地", "零售价").
RowSet LabelPrintRows(const RowSet &selected);
