#pragma once

#include <QDialog>

// An empty dialog of the main program; nothing opens it.
class ModeSwitchDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ModeSwitchDialog(QWidget *parent = nullptr);

private:
    Q_DISABLE_COPY(ModeSwitchDialog)
};
