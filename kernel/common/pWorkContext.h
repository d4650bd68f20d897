#pragma once
// Who works where and when: the values a rules function needs from the workstation. Forms
// build it with CurrentWorkContext() (from what SetInterface copied in); tests build their own.
// Rules functions take it as an argument instead of reading the host state, so a document
// code, the stored workstation flag and the log line always agree.
#include <QDate>
#include <QString>

struct TWorkContext {
    QString OperID = QStringLiteral("000");
    QString OperName;
    QString LocalFlag = QStringLiteral("01"); // two characters, part of every document code
    QString ShopID = QStringLiteral("001");   // the current storage
    QDate Today = QDate::currentDate();
};

// This library's view of the host state, dated today.
TWorkContext CurrentWorkContext();
