#pragma once
// Shared routines for forms: rights on command controls, clearing edit controls, and the
// category trees built from CategoryRows().
#include "pCommon.h"

#include <QIcon>
#include <QStringList>
#include <Qt>
#include <optional>

class QObject;
class QWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QStandardItem;

// ---- Rights ---------------------------------------------------------------------------
// Every button, action and menu owned by `component` (at any depth, and the actions shown by
// its widgets) whose "Tag" property is 100 or more is enabled exactly when the decimal text
// of its Tag is a line of `rights`. No rights (the operator's row is gone) disables them all.
// Controls with a smaller Tag are left as they are. A control whose "MoreRights" property lists
// further codes (one per line) needs those too.
void ApplyOperRights(QObject *component, const std::optional<QStringList> &rights);
// The same with this library's HostState(): OperRights, or none when RightsLoaded is false.
void ApplyOperRights(QObject *component);

// ---- Clearing forms -------------------------------------------------------------------
// Number and money edits become 0, text and memo edits empty, check boxes unticked; a control
// whose "Tag" is -1 is left alone.
// Only the controls placed directly on `container`; lookup boxes lose their choice too.
void ClearContainer(QWidget *container);
// Every edit control `component` owns, at any depth; lookup boxes keep their choice.
void ClearComponents(QObject *component);
// True when a text or memo edit holds nothing but blanks; false for any other control.
bool IsEditEmpty(const QWidget *control);

// ---- Category trees -------------------------------------------------------------------
// The category id travels in this role of every node.
constexpr int CategoryIdRole = Qt::UserRole;

// Adds under `node` (top level of `view` when node is null) one child per row of `rows` whose
// parent id is `parentID`, in the order of the rows, then their children the same way. Each
// node shows the name in column 0 and holds the id in CategoryIdRole.
void FillCategoryTree(const QString &parentID, QTreeWidgetItem *node, QTreeWidget *view = nullptr,
                      const TCategoryRows &rows = CategoryRows(), const QIcon &icon = QIcon());
// The same into the model of a drop-down tree: `node` is a model item (for instance
// invisibleRootItem()); the id is stored as text in CategoryIdRole.
void FillCategoryTreeCombo(const QString &parentID, QStandardItem *node, const TCategoryRows &rows = CategoryRows(),
                           const QIcon &icon = QIcon());
