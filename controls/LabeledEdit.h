#pragma once
// A text edit with its caption attached, left of it or above it; the caption's accelerator
// (an "&" in the text) and clicks on the caption lead to the edit.
#include "corepack_global.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QBoxLayout;

class COREPACK_EXPORT TLabeledEdit : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged USER true)
    Q_PROPERTY(QString labelText READ labelText WRITE setLabelText)
    Q_PROPERTY(bool readOnly READ isReadOnly WRITE setReadOnly)

public:
    enum class LabelPosition { Left, Above };

    explicit TLabeledEdit(const QString &label = {}, QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    QString labelText() const;
    void setLabelText(const QString &text);
    void setLabelPosition(LabelPosition position);
    void setLabelWidth(int width); // line captions of several edits up
    bool isReadOnly() const;
    void setReadOnly(bool on);
    void setPlaceholderText(const QString &text);
    void setMaxLength(int length);
    void clear();
    void selectAll();

    QLineEdit *edit() const { return m_edit; }
    QLabel *label() const { return m_label; }

signals:
    void textChanged(const QString &text);
    void returnPressed();
    void editingFinished();

private:
    QLabel *m_label;
    QLineEdit *m_edit;
    QBoxLayout *m_layout;
};
