#pragma once

#include "ZovMainWindow.h"

#include <QModelIndex>
#include <QPointer>
#include <QProcess>
#include <QTimer>

class LoadingDlg;
class WallpaperItemDelegate;
class WallpaperListModel;
struct Ui_BootlogoWindow;

// The boot-logo chooser (app 302): the pictures of the profile's "bootlogo"
// folder as tiles; a tap hands the picture (scaled to the screen below
// 800x480) to the platform tool "changelogo" and tells the outcome in an
// alert. The tool runs behind a busy overlay; Home and Back while it runs
// close the window once it has ended. One window at a time; Home and Back
// delete it.
class BootlogoWindow : public ZovMainWindow
{
    Q_OBJECT

public:
    explicit BootlogoWindow(QObject *parent = nullptr);
    ~BootlogoWindow() override;

    // Creates the window when none is open and shows it.
    static void showBootlogoWindow();
    // The open window, null when there is none.
    static BootlogoWindow *instance();
    // The waits for the tool to start and to end, 30000 ms each unless a
    // test sets others.
    static void setToolTimeouts(int startMs, int finishMs);

    bool isToolRunning() const { return m_toolPending; }

    // ZovMainWindow
    void keyPressEvent(QKeyEvent *event) override;
    bool hasWinodwEffect() override { return false; }
    bool isLongLiveApp() override { return true; }
    void onLoadUiSkin() override;
    void onHomeEvent() override;
    void onBackEvent() override;
    QString getResourceName() override;

public slots:
    void onSelected();
    void on_listView_clicked(const QModelIndex &index);

private:
    void buildList();
    void runTool(const QString &path);
    void toolDone(bool ok);
    void leaveWindow();

    Ui_BootlogoWindow *m_ui = nullptr;
    WallpaperListModel *m_model = nullptr;
    WallpaperItemDelegate *m_delegate = nullptr;
    QProcess *m_tool = nullptr;
    QTimer m_toolTimer;
    QPointer<LoadingDlg> m_busy;
    bool m_toolPending = false;
    bool m_leaveAfterTool = false;

    Q_DISABLE_COPY(BootlogoWindow)
};
