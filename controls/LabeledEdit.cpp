/*
 * Builds a caption and a line edit in one box layout that can be flipped between side by side and
 * stacked. Focus, the caption's accelerator and the edit's signals all lead to the inner
 * QLineEdit, and the accessors pass straight through to the label or the edit.
 */
#include "LabeledEdit.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>

TLabeledEdit::TLabeledEdit(const QString &label, QWidget *parent)
    : QWidget(parent)
    , m_label(new QLabel(label, this))
    , m_edit(new QLineEdit(this))
    , m_layout(new QBoxLayout(QBoxLayout::LeftToRight, this))
{
    // With zero margins, the pair lines up with the bare widgets around it.
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(4);
    m_layout->addWidget(m_label);
    // Stretch factor 1 gives all spare width to the edit, not to the caption.
    m_layout->addWidget(m_edit, 1);
    // The buddy link makes the caption's "&" accelerator move focus to the edit.
    m_label->setBuddy(m_edit);
    m_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Focusing the composite focuses the edit, and copying the edit's policy keeps the widget in
    // the tab chain.
    setFocusProxy(m_edit);
    setFocusPolicy(m_edit->focusPolicy());
    // The edit's signals are forwarded as the composite's own, so callers need not reach into
    // edit().
    connect(m_edit, &QLineEdit::textChanged, this, &TLabeledEdit::textChanged);
    connect(m_edit, &QLineEdit::returnPressed, this, &TLabeledEdit::returnPressed);
    connect(m_edit, &QLineEdit::editingFinished, this, &TLabeledEdit::editingFinished);
}

QString TLabeledEdit::text() const { return m_edit->text(); }
void TLabeledEdit::setText(const QString &text) { m_edit->setText(text); }
QString TLabeledEdit::labelText() const { return m_label->text(); }
void TLabeledEdit::setLabelText(const QString &text) { m_label->setText(text); }
bool TLabeledEdit::isReadOnly() const { return m_edit->isReadOnly(); }
void TLabeledEdit::setReadOnly(bool on) { m_edit->setReadOnly(on); }
void TLabeledEdit::setPlaceholderText(const QString &text) { m_edit->setPlaceholderText(text); }
void TLabeledEdit::setMaxLength(int length) { m_edit->setMaxLength(length); }
void TLabeledEdit::clear() { m_edit->clear(); }
void TLabeledEdit::selectAll() { m_edit->selectAll(); }

void TLabeledEdit::setLabelPosition(LabelPosition position)
{
    const bool above = position == LabelPosition::Above;
    // Above: the layout runs top to bottom and the caption sits left-aligned on the edit, 2 pixels
    // apart. Left: it is right-aligned and centred, 4 pixels from the edit.
    m_layout->setDirection(above ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    m_label->setAlignment(above ? Qt::AlignLeft | Qt::AlignBottom : Qt::AlignRight | Qt::AlignVCenter);
    m_layout->setSpacing(above ? 2 : 4);
}

void TLabeledEdit::setLabelWidth(int width)
{
    // A fixed width makes captions of different lengths end at the same x.
    m_label->setFixedWidth(width);
}
