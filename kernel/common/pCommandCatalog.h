#pragma once
// The command catalogue: every command an operator can be granted, declared once. The main
// window's dispatcher, menus and page buttons, the operator rights tree and the list of all
// codes are built from it. Widget-free: plain values only.
//
// A command's code is also its rights code: one of 100 or more may be used only when it is a
// line of the operator's rights; smaller codes are for everybody.
#include <QList>
#include <QString>
#include <QStringList>

enum class TCommandKind {
    Form,   // the dispatcher opens FormClass of the library under ModuleKey with OpenTag
    Own,    // the main window runs a handler of its own (backup, restore, the plug-in menu, the lock)
    Button, // a coded button inside a form: granted in the rights tree, never dispatched
};

// Where a command sits on the main window's pages: page (0 business .. 5 system), row and
// column of the board, with the caption and picture (base name under :/main/btn/) it has there.
struct TPagePlace {
    int Page = 0;
    int Row = 0;
    int Column = 0;
    QString Caption;
    QString Icon;
};

struct TCommandRow {
    int Code = 0;
    TCommandKind Kind = TCommandKind::Form;
    QString Group;    // menu of the main window and top node of the rights tree
    QString SubGroup; // node under the group in the rights tree (buttons of one window), or empty
    QString Caption;  // caption of the menu item and of the rights tree's leaf
    bool InMenu = false;
    bool SeparatorBefore = false; // in the menu, a separator goes before this item
    QString ModuleKey;            // key of the module table
    QString FormClass;            // class registered by that library
    int OpenTag = 0;              // the form's opening mode
    bool PassOperName = false;    // the form learns whose password it changes through "OperName"
    QList<TPagePlace> Pages;
};

// Codes of the commands the main window handles itself.
inline constexpr int LockCommand = 0; // the lock screen's page button: no code, for everybody
inline constexpr int PosSaleCommand = 206;
// The counter's key that opens the cash drawer without a sale.
inline constexpr int OpenDrawerCommand = 220;
inline constexpr int BackupCommand = 605;
inline constexpr int RestoreCommand = 606;
inline constexpr int PluginMenuCommand = 611;

// Every row, in the order of the menus and the rights tree.
const QList<TCommandRow> &CommandCatalog();
// The row of `code` (never the lock screen's row); null when there is none.
const TCommandRow *FindCommandRow(int code);
// The rows the dispatcher opens as forms, in catalogue order.
QList<TCommandRow> FormCommands();
// Every command code an operator can be granted, ascending.
QList<int> AllCommandCodes();
// The menu and rights-tree groups in their order.
QStringList CommandGroups();

// A library the host loads into its module table at start, in this order.
struct TModuleLibrary {
    QString Key;      // key of the module table (the ModuleKey of the commands)
    QString File;     // bare file name, loaded from the program folder
    QString Progress; // splash text while it loads
};
const QList<TModuleLibrary> &ModuleLibraries();
