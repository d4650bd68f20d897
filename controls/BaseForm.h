#pragma once
// The common base of every form: the opening mode in `Tag`, the opener in `ParentFrm`,
// Enter moving on to the next control and Escape closing the form.
#include "corepack_global.h"
#include <QDialog>
#include <QPointer>
#include <type_traits>

// The opening mode of an editor: `Tag` 0 adds a new row, 1 edits the row named by the opener.
enum class TEditMode : int { Add = 0, Edit = 1 };

class COREPACK_EXPORT TBaseForm : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int Tag READ Tag WRITE setTag)
    Q_PROPERTY(QObject *ParentFrm READ ParentFrm WRITE setParentFrm)

public:
    explicit TBaseForm(QWidget *parent = nullptr);

    int Tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    // `Tag` read and set as the mode type of the form; the published property stays a number.
    template <typename Mode>
        requires std::is_enum_v<Mode>
    Mode TagAs() const { return static_cast<Mode>(m_tag); }
    template <typename Mode>
        requires std::is_enum_v<Mode>
    void setTag(Mode mode) { m_tag = static_cast<int>(mode); }
    QObject *ParentFrm() const { return m_parentFrm; }
    void setParentFrm(QObject *frm) { m_parentFrm = frm; }

    // Enter on an editor moves the focus to the next control, so data entry runs on Enter
    // alone. A control that acts on Enter itself carries the property "ownEnter" = true.
    bool MyKeyProcess(QObject *watched, QKeyEvent *event);

    // While a form is busy (a backup or a clean-up running for it) it refuses to close: the
    // work would otherwise go on for a form that is gone.
    void setBusy(bool busy) { m_busy = busy; }
    bool isBusy() const { return m_busy; }
    void reject() override;

protected:
    // Whether a watched widget is part of this form's own window: the dialogs a form opens are
    // its children too, but their keys are theirs, not the form's.
    bool isOwnWidget(QObject *watched) const;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // Runs once, on the first show, after the opener has set `Tag` and the properties.
    virtual void FormShow() {}
    void childEvent(QChildEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void watchTree(QObject *root);
    int m_tag = 0;
    QPointer<QObject> m_parentFrm;
    bool m_shown = false;
    bool m_busy = false;
};
