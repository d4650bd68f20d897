#pragma once
// A lookup box over a short list of partners (suppliers, staff, members' categories...): it shows
// the name, drops down the number and the name side by side, and finds a row by any part of
// its number or its name as the operator types. Typing a whole number and leaving the box
// chooses that row too. The chosen row is held by its place in the list, not by its shown name,
// so of two rows with the same name the one chosen is the one whose key is given.
#include "corepack_global.h"
#include <QComboBox>

class QCompleter;
class QStandardItemModel;

class COREPACK_EXPORT TLookupCombo : public QComboBox {
    Q_OBJECT

public:
    explicit TLookupCombo(QWidget *parent = nullptr);

    // Captions of the drop-down's two columns ("编号", "名称" unless set).
    void setColumnCaptions(const QString &keyCaption, const QString &nameCaption);
    // Replaces the rows; the current key is kept when it is still there.
    void setRows(const QList<std::pair<QString, QString>> &keyAndName);
    // The key of the chosen row; empty when the text names no row (or a name two rows share
    // and neither was chosen).
    QString currentKey() const;
    // Chooses the row of `key` (nothing chosen for an unknown or empty key).
    void setCurrentKey(const QString &key);

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    int rowOfText(const QString &text) const;
    QStandardItemModel *m_model;
    QCompleter *m_completer;
};
