#pragma once
// Ties the input widgets of an editor to the members of its row struct, so an editor lists
// each field once instead of a hand-written copy for loading and another for saving:
//
//     FFields.field(edtName, &TStaffRow::StaffName)
//            .field(edtTiCheng, &TStaffRow::TiCheng)
//            .field(chkDef, &TStaffRow::IsDef);
//     ...
//     FFields.load(*row);          // row -> widgets, in the order the fields were bound
//     TStaffRow row;
//     FFields.save(row);           // widgets -> row
//
// Line edits hold text, TMoneyEdit a Money, TNumberEdit a double or an int, spin boxes an
// int, check boxes a bool, combo
// boxes their shown text (or, with fieldData, the item data as text), date edits a QDate or
// the stored "YYYY-MM-DD" text. A field bound with loadOnly() is shown but never saved back
// (a key the row already carries, a value another field computes).
#include "Money.h"
#include "MoneyEdit.h"
#include "NumberEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QSpinBox>
#include <QString>

#include <functional>

template <typename Row>
class TFieldBinder {
public:
    TFieldBinder &field(QLineEdit *edit, QString Row::*member)
    {
        return add(edit, [edit, member](const Row &r) { edit->setText(r.*member); },
                   [edit, member](Row &r) { r.*member = edit->text(); });
    }
    TFieldBinder &field(TMoneyEdit *edit, Money Row::*member)
    {
        return add(edit, [edit, member](const Row &r) { edit->setValue(r.*member); },
                   [edit, member](Row &r) { r.*member = edit->value(); });
    }
    TFieldBinder &field(TNumberEdit *edit, double Row::*member)
    {
        return add(edit, [edit, member](const Row &r) { edit->setValue(r.*member); },
                   [edit, member](Row &r) { r.*member = edit->value(); });
    }
    // A whole number in a number edit (the edit rounds what is typed).
    TFieldBinder &field(TNumberEdit *edit, int Row::*member)
    {
        return add(edit, [edit, member](const Row &r) { edit->setValue(r.*member); },
                   [edit, member](Row &r) { r.*member = edit->intValue(); });
    }
    TFieldBinder &field(QSpinBox *box, int Row::*member)
    {
        return add(box, [box, member](const Row &r) { box->setValue(r.*member); },
                   [box, member](Row &r) { r.*member = box->value(); });
    }
    TFieldBinder &field(QCheckBox *box, bool Row::*member)
    {
        return add(box, [box, member](const Row &r) { box->setChecked(r.*member); },
                   [box, member](Row &r) { r.*member = box->isChecked(); });
    }
    // The item whose text is the value; a value the list does not hold shows the first item.
    TFieldBinder &field(QComboBox *box, QString Row::*member)
    {
        return add(box,
                   [box, member](const Row &r) {
                       const int i = box->findText(r.*member);
                       box->setCurrentIndex(i >= 0 ? i : 0);
                   },
                   [box, member](Row &r) { r.*member = box->currentText(); });
    }
    // The item whose data is the value; a value the list does not hold leaves no choice.
    TFieldBinder &fieldData(QComboBox *box, QString Row::*member)
    {
        return add(box, [box, member](const Row &r) { box->setCurrentIndex(box->findData(r.*member)); },
                   [box, member](Row &r) {
                       r.*member = box->currentIndex() >= 0 ? box->currentData().toString() : QString();
                   });
    }
    TFieldBinder &field(QDateEdit *edit, QDate Row::*member)
    {
        return add(edit, [edit, member](const Row &r) { edit->setDate(r.*member); },
                   [edit, member](Row &r) { r.*member = edit->date(); });
    }
    // A date stored as text ("YYYY-MM-DD"); text that is no date leaves the edit as it is.
    TFieldBinder &dateText(QDateEdit *edit, QString Row::*member)
    {
        return add(edit,
                   [edit, member](const Row &r) {
                       const QDate d = QDate::fromString((r.*member).left(10), Qt::ISODate);
                       if (d.isValid())
                           edit->setDate(d);
                   },
                   [edit, member](Row &r) { r.*member = edit->date().toString(Qt::ISODate); });
    }

    // The field bound last is loaded but not saved.
    TFieldBinder &loadOnly()
    {
        if (!m_fields.isEmpty())
            m_fields.last().save = nullptr;
        return *this;
    }

    void load(const Row &row) const
    {
        for (const Field &f : m_fields)
            if (f.widget)
                f.load(row);
    }
    void save(Row &row) const
    {
        for (const Field &f : m_fields)
            if (f.widget && f.save)
                f.save(row);
    }
    Row saved(Row row = {}) const
    {
        save(row);
        return row;
    }

private:
    struct Field {
        QPointer<QWidget> widget;
        std::function<void(const Row &)> load;
        std::function<void(Row &)> save;
    };
    TFieldBinder &add(QWidget *widget, std::function<void(const Row &)> load, std::function<void(Row &)> save)
    {
        m_fields.append({widget, std::move(load), std::move(save)});
        return *this;
    }

    QList<Field> m_fields;
};
