/*
 * Drives LoadingDlg through its public calls and checks its child widgets, found by object name.
 * The current animation frame is read back as the style sheet of the loadingImage label: frameOf()
 * fetches that text and frame() builds the one expected for a number. Ticks are either forced
 * through onTimer() or left to the dialog's own timer, which must run while the dialog is shown
 * and stand still while it is hidden.
 */
#include "LoadingDlg.h"
#include "TestHostApp.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

class tst_LoadingDlg : public QObject
{
    Q_OBJECT

private slots:
    void form();
    void animatesFramesOneToEight();
    void animationRunsOnlyWhileShown();
    void closeButtonRejects();
};

namespace {

QString frameOf(LoadingDlg &dlg)
{
    return dlg.findChild<QLabel *>(QStringLiteral("loadingImage"))->styleSheet();
}

QString frame(int n)
{
    return QStringLiteral("border-image:url(:/images/%1.png)").arg(n);
}

} // namespace

void tst_LoadingDlg::form()
{
    QWidget parent;
    parent.resize(800, 480);
    LoadingDlg dlg(&parent);
    QCOMPARE(dlg.objectName(), QStringLiteral("LoadingDlg"));
    QCOMPARE(dlg.size(), QSize(420, 220));
    auto *text = dlg.findChild<QLabel *>(QStringLiteral("txtLoad"));
    QVERIFY(text);
    QCOMPARE(text->text(), QStringLiteral("Loading..."));
    dlg.setLoadingText(QStringLiteral("Scanning media files..."));
    QCOMPARE(text->text(), QStringLiteral("Scanning media files..."));
    auto *image = dlg.findChild<QLabel *>(QStringLiteral("loadingImage"));
    QCOMPARE(image->size(), QSize(98, 106));
    auto *close = dlg.findChild<QPushButton *>(QStringLiteral("btnClose"));
    QCOMPARE(close->geometry(), QRect(420 - 36 - 2, 2, 36, 36));
    // isHidden() is asked because the parent is not shown yet: isVisible() would be false for the
    // button in both cases.
    QVERIFY(close->isHidden());
    dlg.setCloseButtonVisible(true);
    QVERIFY(!close->isHidden());

    parent.show();
    dlg.setVisible(true);
    dlg.resize(500, 300);
    QCOMPARE(dlg.findChild<QWidget *>(QStringLiteral("horizontalLayoutWidget"))->size(), QSize(500, 300));
}

void tst_LoadingDlg::animatesFramesOneToEight()
{
    QWidget parent;
    parent.show();
    LoadingDlg dlg(&parent);
    dlg.setVisible(true);
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    // Timer ticks driven by hand: one frame per tick, 1 to 8, then 1 again.
    for (int tick = 1; tick <= 8; ++tick) {
        dlg.onTimer();
        QCOMPARE(frameOf(dlg), frame(tick));
    }
    dlg.onTimer();
    QCOMPARE(frameOf(dlg), frame(1));
}

void tst_LoadingDlg::animationRunsOnlyWhileShown()
{
    QWidget parent;
    parent.show();
    LoadingDlg dlg(&parent);
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    QTest::qWait(400);
    QVERIFY(frameOf(dlg).isEmpty());

    dlg.setVisible(true);
    QTRY_COMPARE_WITH_TIMEOUT(frameOf(dlg), frame(3), 5000);
    dlg.setVisible(false);
    const QString stopped = frameOf(dlg);
    QTest::qWait(500);
    QCOMPARE(frameOf(dlg), stopped);

    // Shown again it continues from the frame it had reached.
    dlg.setVisible(true);
    QTRY_VERIFY_WITH_TIMEOUT(frameOf(dlg) != stopped, 5000);
    // The prefix "border-image:url(:/images/" is 26 characters long, so mid(26, 1) is the frame
    // digit. Stopped at 3 the next is 3 % 8 + 1 = 4, stopped at 8 it is 1.
    QCOMPARE(frameOf(dlg), frame(stopped.mid(26, 1).toInt() % 8 + 1));
}

void tst_LoadingDlg::closeButtonRejects()
{
    QWidget parent;
    parent.show();
    LoadingDlg dlg(&parent);
    dlg.setCloseButtonVisible(true);
    dlg.setVisible(true);
    // A result other than 0 is set first, so that the 0 checked below can come only from the
    // click.
    dlg.setResult(5);
    QTest::mouseClick(dlg.findChild<QPushButton *>(QStringLiteral("btnClose")), Qt::LeftButton);
    QCOMPARE(dlg.result(), 0);
    QVERIFY(!dlg.isVisible());
}

ZOV_TEST_MAIN(tst_LoadingDlg)

#include "tst_LoadingDlg.moc"
