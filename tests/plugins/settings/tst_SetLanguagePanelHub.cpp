#include "ZovHub.h"

#include "AppIdDefine.h"
#include "DialogTestScreen.h"
#include "SettingTestRoot.h"
#include "SystemHelpers.h"
#include "ZovEvent.h"
#include "ZovMainWindow.h"
#include "ZovPlugin.h"
#include "ZovTestSupport.h"
#include "ZovWindowManager.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QPushButton>
#include <QTest>

// The language page of the built libSetting with the real main program in
// the test's process: a tap on a language switches the interface to it.
namespace {

const char kProductInfo[] =
        "ProductId=Car-T100\n"
        "ResourceName=Car-T100\n"
        "LauncherName=Launcher\n"
        "ProductType=1\n";

bool prepareRoot()
{
    return ZovTest::writeFile(QStringLiteral("/data/zovcfg/ZovProductInfo.ini"), kProductInfo)
            && ZovTest::writeFile(QStringLiteral("/dev/fb0"), QByteArray())
            && ZovTest::writeFile(QStringLiteral("/zovprofile/lng/.keep"), QByteArray())
            && QFile::copy(ZovTest::buildPath(ZOV_TEST_QM_DIR "/lang_german.qm"),
                           ZovTest::rootPath(QStringLiteral("/zovprofile/lng/lang_german.qm")));
}

// The row of a list whose text is text, -1 when none.
int rowOf(QAbstractItemView *view, const QString &text)
{
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        if (view->model()->index(row, 0).data().toString() == text)
            return row;
    }
    return -1;
}

void tap(QAbstractItemView *view, int row)
{
    const QModelIndex index = view->model()->index(row, 0);
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(index).center());
}

} // namespace

class tst_SetLanguagePanelHub : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void tapSwitchesLanguage();

private:
    ZovHub *hub() const { return static_cast<ZovHub *>(ZovApplication::instance()); }
    QWidget *m_window = nullptr;
};

void tst_SetLanguagePanelHub::initTestCase()
{
    QVERIFY(SettingTestRoot::setUpWithStubs());
    QVERIFY(ZovTest::installPlugin(QStringLiteral("Launcher")));
    QVERIFY(ZovTest::installBuiltPlugin(QStringLiteral("Setting")));
    QVERIFY(hub()->loadPlugin(APP_ID_SETTING));
    // The rest of the start-up: touches reach the windows once it is over.
    ZovHub::setStartupInputDelay(0);
    hub()->onSecondInit();
    QVERIFY(ZovTest::passTimers(20));
    ZovEvent show(APP_ID_MAIN, APP_ID_SETTING, ZOV_EVENT_SHOW_APP);
    QCoreApplication::sendEvent(hub(), &show);
    m_window = hub()->getPlugin(APP_ID_SETTING)->getMainWindow();
    QVERIFY(m_window);
    QTRY_VERIFY(m_window->isVisible());
    qApp->setStyleSheet(QStringLiteral(
            "#SettingWindow #setItemListView{background-color:#111821;color:#e8edf2;border:none;}"
            "#SettingWindow #rightPanel{background-color:#0b1016;color:#e8edf2;}"
            "#Language #listView{background-color:#0b1016;color:#e8edf2;border:none;}"));
}

void tst_SetLanguagePanelHub::tapSwitchesLanguage()
{
    QVERIFY(hub()->getCurLanguage() != 0x100Du);
    // The form comes with the skin, shortly after the window.
    QListView *pages = nullptr;
    QTRY_VERIFY((pages = m_window->findChild<QListView *>(QStringLiteral("setItemListView"))));

    // The user opens the language page from the page list.
    QTRY_VERIFY(rowOf(pages, QStringLiteral("Language")) >= 0);
    const int languageRow = rowOf(pages, QStringLiteral("Language"));
    tap(pages, languageRow);
    QWidget *page = nullptr;
    QTRY_VERIFY((page = m_window->findChild<QWidget *>(QStringLiteral("Language"))));
    QTRY_VERIFY(page->isVisible());
    auto *languages = page->findChild<QListView *>(QStringLiteral("listView"));
    QVERIFY(languages);

    // ... and taps "Deutsch".
    const int german = GetLanguageValueList().indexOf(0x100D);
    QCOMPARE(languages->model()->index(german, 0).data().toString(), QStringLiteral("Deutsch"));
    tap(languages, german);

    // The main program switched before the tap returned.
    QCOMPARE(hub()->getCurLanguage(), 0x100Du);
    QCOMPARE(QLocale(), QLocale(QLocale::German, QLocale::Germany));
    QCOMPARE(AppTitleFromAppId(APP_ID_SETTING), QStringLiteral("Einstellungen"));
    // The settings retranslate on the main program's notice.
    QTRY_COMPARE(rowOf(pages, QStringLiteral("Sprache")), languageRow);
    QVERIFY(rowOf(pages, QStringLiteral("Systeminfo")) >= 0);
    // Kept for the next start.
    QTRY_VERIFY(ZovTest::readFile(QStringLiteral("/data/zovcfg/Setting.config")).contains("Language=4109"));
    QTest::qWait(50);
    DialogTestScreen::shot(ZovWindowManager::instance(), QStringLiteral("setting-language-german"));

    // The system information page comes up in German too.
    tap(pages, rowOf(pages, QStringLiteral("Systeminfo")));
    QWidget *sysInfo = m_window->findChild<QWidget *>(QStringLiteral("SysInfo"));
    QVERIFY(sysInfo);
    QTRY_VERIFY(sysInfo->isVisible());
    QCOMPARE(sysInfo->findChild<QLabel *>(QStringLiteral("labAppVersion"))->text(), QStringLiteral("Software:"));
    QCOMPARE(sysInfo->findChild<QPushButton *>(QStringLiteral("btnFactoryReset"))->text(),
             QStringLiteral("Werkseinstellungen"));
}

int main(int argc, char **argv)
{
    if (!prepareRoot()) {
        qCritical("cannot prepare the test root");
        return 1;
    }
    SetFramebufferSizeQuery(DialogTestScreen::query);
    ZovHub app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    tst_SetLanguagePanelHub tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_SetLanguagePanelHub.moc"
