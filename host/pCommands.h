#pragma once
// The main window's command table: which form of which library a command code opens.
// The codes are also the rights codes: an operator may use a command of code 100 or more only
// when the code is one of the operator's rights lines.
#include <QList>
#include <QString>

struct CommandTarget {
    int code = 0;       // 0: no such command
    QString key;        // key of the module table
    QString className;  // form class registered by that library
    int tag = 0;        // the form's opening mode
    // The form is told whose password to change through its "OperName" property.
    bool passOperName = false;

    bool isValid() const { return code != 0; }
};

// Code of the front-counter sale, which may run embedded in the main window.
inline constexpr int PosSaleCommand = 206;
// Codes that carry rights on the menu but have handlers of their own.
inline constexpr int BackupCommand = 605;
inline constexpr int RestoreCommand = 606;
inline constexpr int PluginMenuCommand = 611;

// Every row, in code order.
const QList<CommandTarget> &CommandTable();
// The row of `code`; an invalid target for a code that is not in the table.
CommandTarget FindCommand(int code);
