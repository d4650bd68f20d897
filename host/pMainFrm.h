#pragma once
#include <QMainWindow>

// The main window of the back office.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);

public slots:
    void Relogin();
};
