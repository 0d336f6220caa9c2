#include "LogCapture.h"
#include "TestHostApp.h"
#include "ZovIniConfig.h"
#include "ZovProtocol.h"
#include "ZovTestSupport.h"
#include "factory/FKLearnWindow.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

// The key-map files of the learning window: what lands on disk, what reads
// back, the MCU notice when nothing is learned, and the ACC write gate.

Q_DECLARE_METATYPE(QList<CtrlKeyPair>)

namespace {

TestHostApp *host()
{
    return static_cast<TestHostApp *>(QCoreApplication::instance());
}

const char kUserSwc[] = "/data/zovcfg/DoziDeve.config";
const char kProfileSwc[] = "/zovprofile/DoziDeve.config";
const char kUserKanvio[] = "/data/zovcfg/KanvioKey.config";
const char kUserFactory[] = "/data/zovcfg/FactoryConfig.ini";
const char kProfileFactory[] = "/zovprofile/FactoryConfig.ini";

CtrlKeyPair pair(quint32 key, quint64 value)
{
    CtrlKeyPair p;
    p.key = key;
    p.value = value;
    return p;
}

QString text(const QList<CtrlKeyPair> &pairs)
{
    return FKLearnWindow::keyEntryTexts(pairs).join(QLatin1Char(' '));
}

void removeFile(const char *path)
{
    QFile::remove(ZovTest::rootPath(QLatin1String(path)));
}

bool exists(const char *path)
{
    return QFile::exists(ZovTest::rootPath(QLatin1String(path)));
}

QByteArray readFile(const char *path)
{
    return ZovTest::readFile(QLatin1String(path));
}

// Frames the MCU stub (app 401) received from the settings app.
QStringList framesToMcu()
{
    QStringList frames;
    for (const QString &line : ZovTest::stubLog()) {
        if (!line.startsWith(QLatin1String("Pelmora event 51005 8 ")))
            continue;
        const int at = line.indexOf(QLatin1String("bytes="));
        if (at >= 0)
            frames << line.mid(at + 6).section(QLatin1Char(' '), 0, 0);
    }
    return frames;
}

const QList<CtrlKeyPair> kMany = { pair(0x01000072, 0xff04d2), pair(0x01000070, 0x4d2),
                                   pair(0x01000072, 0xff0500), pair(0x10, 0) };
const QList<CtrlKeyPair> kThree = { pair(0x01000083, 0x0c800b220a10ull), pair(0x01000082, 0xffff) };

} // namespace

class tst_FKLearnWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void entryText_data();
    void entryText();
    void swcFileBytes_data();
    void swcFileBytes();
    void swcReadBack();
    void handEditedEntries_data();
    void handEditedEntries();
    void readsProfileWhenNoUserCopy();
    void noLearnedKeyTellsMcu();
    void resistorSetting_data();
    void resistorSetting();
    void kanvioKeepsOtherTypes();
    void kanvioOffWithoutCanType();
    void panelCreatesUserCopy();
    void accOffWritesNothing();
};

void tst_FKLearnWindow::initTestCase()
{
    static LogCapture capture;
    capture.install();
    QVERIFY(ZovTest::installPlugin(QStringLiteral("Pelmora")));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/.keep"), ""));
}

void tst_FKLearnWindow::init()
{
    ZovIniConfig::setAccOn();
    host()->setTag(APP_TAG_CAN_TYPE, 0);
    for (const char *path : { kUserSwc, kProfileSwc, kUserKanvio, kUserFactory, kProfileFactory })
        removeFile(path);
    ZovTest::clearStubLog();
}

void tst_FKLearnWindow::cleanup()
{
    ZovIniConfig::setAccOn();
}

void tst_FKLearnWindow::entryText_data()
{
    QTest::addColumn<quint32>("key");
    QTest::addColumn<quint64>("value");
    QTest::addColumn<QString>("entry");
    QTest::newRow("volume up, first line") << 0x01000072u << quint64(0xff04d2) << "1000072=ff04d2";
    QTest::newRow("volume up, second line") << 0x01000072u << quint64(0x4d2) << "1000072=4d2";
    QTest::newRow("zero value") << 0x10u << quint64(0) << "10=0";
    QTest::newRow("three readings") << 0x01000083u << quint64(0x0c800b220a10ull) << "1000083=c800b220a10";
    QTest::newRow("64-bit value") << 0xffffffffu << quint64(0xffffffffffffffffull)
                                  << "ffffffff=ffffffffffffffff";
}

void tst_FKLearnWindow::entryText()
{
    QFETCH(quint32, key);
    QFETCH(quint64, value);
    QFETCH(QString, entry);
    QCOMPARE(FKLearnWindow::keyEntryText(pair(key, value)), entry);
}

void tst_FKLearnWindow::swcFileBytes_data()
{
    QTest::addColumn<QList<CtrlKeyPair>>("list21");
    QTest::addColumn<QList<CtrlKeyPair>>("list26");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QList<CtrlKeyPair>() << QList<CtrlKeyPair>()
                           << QByteArray("[General]\nKeyMaps-21=@Invalid()\nKeyMaps-26=@Invalid()\n"
                                         "KeyMaps-27=@Invalid()\nResistanceValue=1\n");
    QTest::newRow("one entry") << QList<CtrlKeyPair>{ pair(0x01000072, 0xff04d2) } << QList<CtrlKeyPair>()
                               << QByteArray("[General]\nKeyMaps-21=\"1000072=ff04d2\"\nKeyMaps-26=@Invalid()\n"
                                             "KeyMaps-27=@Invalid()\nResistanceValue=1\n");
    QTest::newRow("many entries") << kMany << kThree
                                  << QByteArray("[General]\nKeyMaps-21=\"1000072=ff04d2\", \"1000070=4d2\", "
                                                "\"1000072=ff0500\", \"10=0\"\n"
                                                "KeyMaps-26=\"1000083=c800b220a10\", \"1000082=ffff\"\n"
                                                "KeyMaps-27=@Invalid()\nResistanceValue=1\n");
}

void tst_FKLearnWindow::swcFileBytes()
{
    QFETCH(QList<CtrlKeyPair>, list21);
    QFETCH(QList<CtrlKeyPair>, list26);
    QFETCH(QByteArray, bytes);

    FKLearnWindow window(APP_ID_SWC_LEARN);
    window.setKeyPairs(list21);
    window.setKeyPairs26(list26);
    QVERIFY(window.onSaveConfig());
    QCOMPARE(readFile(kUserSwc), bytes);
    // Nothing for the CAN list while the CAN type is 0.
    QVERIFY(!exists(kUserKanvio));

    FKLearnWindow reader(APP_ID_SWC_LEARN);
    reader.onReadConfig();
    QCOMPARE(text(reader.keyPairs()), text(list21));
    QCOMPARE(text(reader.keyPairs26()), text(list26));
    QCOMPARE(reader.keyPairs27().size(), 0);
}

void tst_FKLearnWindow::swcReadBack()
{
    // Learning order kept, duplicates kept, learned keys marked.
    FKLearnWindow window(APP_ID_SWC_LEARN);
    window.setKeyPairs(kMany);
    window.setKeyPairs27(kThree);
    QVERIFY(window.onSaveSWCKeyConfig());

    FKLearnWindow reader(APP_ID_SWC_LEARN);
    QVERIFY(!reader.keyButton(0x01000072)->isFlat());
    reader.onReadConfig();
    QCOMPARE(reader.keyPairs().size(), 4);
    for (int i = 0; i < kMany.size(); ++i) {
        QCOMPARE(reader.keyPairs().at(i).key, kMany.at(i).key);
        QCOMPARE(reader.keyPairs().at(i).value, kMany.at(i).value);
    }
    QCOMPARE(text(reader.keyPairs27()), text(kThree));
    QVERIFY(reader.keyButton(0x01000072)->isFlat());
    QVERIFY(reader.keyButton(0x01000083)->isFlat());
    QVERIFY(!reader.keyButton(0x01000010)->isFlat());
    QCOMPARE(reader.keyButton(0x010000E3)->text(), QStringLiteral("Phone"));
}

void tst_FKLearnWindow::handEditedEntries_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("pairs");
    QTest::newRow("upper case") << QByteArray("\"1000072=FF04D2\"") << "1000072=ff04d2";
    QTest::newRow("leading zeros") << QByteArray("\"01000072=00ff04d2\"") << "1000072=ff04d2";
    QTest::newRow("0x prefix") << QByteArray("\"0x1000072=0XFF04D2\"") << "1000072=ff04d2";
    QTest::newRow("empty parts dropped") << QByteArray("\"=1000072==ff04d2=\"") << "1000072=ff04d2";
    // the list unquoted, each entry quoted, or the whole list quoted: read alike
    QTest::newRow("unquoted list") << QByteArray("1000072=ff04d2, 1000070=4d2") << "1000072=ff04d2 1000070=4d2";
    QTest::newRow("entries quoted") << QByteArray("\"1000072=ff04d2\", \"1000070=4d2\"")
                                    << "1000072=ff04d2 1000070=4d2";
    QTest::newRow("list quoted") << QByteArray("\"1000072=ff04d2, 1000070=4d2\"") << "1000072=ff04d2 1000070=4d2";
    QTest::newRow("malformed skipped, others read")
            << QByteArray("\"1000072\", \"1=2=3\", \"=\", \"\", \"1000070=4d2\", \"10=zz\"")
            << "1000070=4d2 10=0";
}

void tst_FKLearnWindow::handEditedEntries()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, pairs);
    QVERIFY(ZovTest::writeFile(QLatin1String(kUserSwc), "[General]\nKeyMaps-21=" + line + "\n"));
    FKLearnWindow reader(APP_ID_SWC_LEARN);
    reader.onReadSWCKeyConfig();
    QCOMPARE(text(reader.keyPairs()), pairs);
}

void tst_FKLearnWindow::readsProfileWhenNoUserCopy()
{
    QVERIFY(ZovTest::writeFile(QLatin1String(kProfileSwc), "[General]\nKeyMaps-26=\"1000013=3\"\n"));
    FKLearnWindow reader(APP_ID_SWC_LEARN);
    reader.onReadSWCKeyConfig();
    QCOMPARE(text(reader.keyPairs26()), QStringLiteral("1000013=3"));
    QVERIFY(framesToMcu().isEmpty());

    // A user-data copy wins, even an empty one.
    QVERIFY(ZovTest::writeFile(QLatin1String(kUserSwc), "[General]\n"));
    reader.onReadSWCKeyConfig();
    QCOMPARE(reader.keyPairs26().size(), 0);
}

void tst_FKLearnWindow::noLearnedKeyTellsMcu()
{
    const quint8 zeros[8] = {};
    const QByteArray inner = makeProtocolPackage(0, 19, 86, zeros, 8);
    const QString outer = QString::fromLatin1(
            makeProtocolPackage(0, 80, 36, reinterpret_cast<const quint8 *>(inner.constData()),
                                quint8(inner.size())).toHex());

    FKLearnWindow reader(APP_ID_SWC_LEARN);
    reader.onReadConfig();   // no file at all
    QCOMPARE(framesToMcu(), QStringList{ outer });
    QVERIFY(ZovTest::writeFile(QLatin1String(kUserSwc), "[General]\nKeyMaps-21=@Invalid()\n"));
    reader.onReadConfig();   // every read
    QCOMPARE(framesToMcu(), (QStringList{ outer, outer }));

    // The panel window never sends it.
    FKLearnWindow panel(APP_ID_PANEL_LEARN);
    panel.onReadConfig();
    QCOMPARE(framesToMcu().size(), 2);
}

void tst_FKLearnWindow::resistorSetting_data()
{
    QTest::addColumn<QByteArray>("factory");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<unsigned>("value");
    QTest::newRow("no hardware") << QByteArray() << QByteArray("ResistanceValue=0\n") << false << 1u;
    QTest::newRow("hardware, low") << QByteArray("EnableSWCSwitchHardware=1\n")
                                   << QByteArray("ResistanceValue=0\n") << true << 0u;
    QTest::newRow("hardware, absent is high") << QByteArray("EnableSWCSwitchHardware=1\n")
                                              << QByteArray() << true << 1u;
}

void tst_FKLearnWindow::resistorSetting()
{
    QFETCH(QByteArray, factory);
    QFETCH(QByteArray, stored);
    QFETCH(bool, shown);
    QFETCH(unsigned, value);

    QVERIFY(ZovTest::writeFile(QLatin1String(kProfileFactory), factory));
    host()->getFactorySetting(QStringLiteral("EnableSWCSwitchHardware"), false, QString(), true);
    QVERIFY(ZovTest::writeFile(QLatin1String(kUserSwc), "[General]\n" + stored));

    FKLearnWindow window(APP_ID_SWC_LEARN);
    window.onReadSWCKeyConfig();
    auto *high = window.findChild<QCheckBox *>(QStringLiteral("chkHight"));
    auto *low = window.findChild<QCheckBox *>(QStringLiteral("chkLow"));
    QCOMPARE(!window.findChild<QLabel *>(QStringLiteral("labResistance"))->isHidden(), shown);
    QCOMPARE(!high->isHidden(), shown);
    QCOMPARE(window.resistanceValue(), value);
    QCOMPARE(window.savedResistanceValue(), value);
    QCOMPARE(high->isChecked(), value == 1);
    QCOMPARE(low->isChecked(), value != 1);

    // The save stores what the high box shows.
    QVERIFY(window.onSaveSWCKeyConfig());
    QVERIFY(readFile(kUserSwc).contains(QByteArray("\nResistanceValue=") + QByteArray::number(value) + "\n"));
    removeFile(kProfileFactory);
    host()->getFactorySetting(QStringLiteral("EnableSWCSwitchHardware"), false, QString(), true);
}

void tst_FKLearnWindow::kanvioKeepsOtherTypes()
{
    QVERIFY(ZovTest::writeFile(QLatin1String(kUserKanvio),
                               "[General]\nKanvioKeyMaps-3=\"1000072=200011\", \"1000070=200012\"\n"
                               "KanvioKeyMaps-7=\"10=1\"\n"));
    host()->setTag(APP_TAG_CAN_TYPE, 7);
    FKLearnWindow window(APP_ID_SWC_LEARN);
    window.onReadConfig();
    QCOMPARE(text(window.kanvioKeyPairs()), QStringLiteral("10=1"));
    window.setKanvioKeyPairs({ pair(0x01000083, 0x2f0021), pair(0x01000082, 0x2f0022) });
    QVERIFY(window.onSaveConfig());
    QCOMPARE(readFile(kUserKanvio),
             QByteArray("[General]\nKanvioKeyMaps-3=\"1000072=200011\", \"1000070=200012\"\n"
                        "KanvioKeyMaps-7=\"1000083=2f0021\", \"1000082=2f0022\"\n"));

    window.setKanvioKeyPairs({});
    QVERIFY(window.onSaveKanvioKeyConfig());
    QVERIFY(readFile(kUserKanvio).endsWith("KanvioKeyMaps-7=@Invalid()\n"));
}

void tst_FKLearnWindow::kanvioOffWithoutCanType()
{
    QVERIFY(ZovTest::writeFile(QLatin1String(kUserKanvio), "[General]\nKanvioKeyMaps-0=\"10=1\"\n"));
    FKLearnWindow window(APP_ID_SWC_LEARN);
    window.setKanvioKeyPairs({ pair(0x11, 2) });
    window.onReadKanvioKeyConfig();
    QCOMPARE(text(window.kanvioKeyPairs()), QStringLiteral("11=2"));
    QVERIFY(window.onSaveKanvioKeyConfig());
    QCOMPARE(readFile(kUserKanvio), QByteArray("[General]\nKanvioKeyMaps-0=\"10=1\"\n"));
}

void tst_FKLearnWindow::panelCreatesUserCopy()
{
    QVERIFY(ZovTest::writeFile(QLatin1String(kProfileFactory),
                               "[General]\nRadioArea=2\nKnob-22=1000070\n"
                               "KeyMaps-16=\"1000010=ff0000\"\n"));
    FKLearnWindow window(APP_ID_PANEL_LEARN);
    window.onReadConfig();
    QCOMPARE(text(window.keyPairs()), QStringLiteral("1000010=ff0000"));
    QVERIFY(window.keyButton(0x01000010)->isFlat());
    QVERIFY(!exists(kUserFactory));

    window.setKeyPairs({ pair(0x01000072, 0xff04d2), pair(0x01000070, 0x4d2) });
    QVERIFY(window.onSaveConfig());
    QCOMPARE(readFile(kUserFactory),
             QByteArray("[General]\nRadioArea=2\nKnob-22=1000070\n"
                        "KeyMaps-16=\"1000072=ff04d2\", \"1000070=4d2\"\n"));
    // The profile copy stays as it was; the next read takes the user copy.
    QVERIFY(readFile(kProfileFactory).contains("KeyMaps-16=\"1000010=ff0000\""));
    FKLearnWindow reader(APP_ID_PANEL_LEARN);
    reader.onReadConfig();
    QCOMPARE(text(reader.keyPairs()), QStringLiteral("1000072=ff04d2 1000070=4d2"));
}

void tst_FKLearnWindow::accOffWritesNothing()
{
    QVERIFY(ZovTest::writeFile(QLatin1String(kUserSwc), "[General]\nKeyMaps-21=\"10=1\"\n"));
    host()->setTag(APP_TAG_CAN_TYPE, 3);
    QVERIFY(ZovTest::writeFile(QLatin1String(kProfileFactory), "[General]\nRadioArea=2\n"));
    const int mark = LogCapture::lines().size();

    ZovIniConfig::setAccOff();
    FKLearnWindow swc(APP_ID_SWC_LEARN);
    swc.setKeyPairs({ pair(0x01000072, 0xff04d2) });
    swc.setKanvioKeyPairs({ pair(0x01000072, 0x20) });
    QVERIFY(!swc.onSaveConfig());
    FKLearnWindow panel(APP_ID_PANEL_LEARN);
    panel.setKeyPairs({ pair(0x01000072, 0xff04d2) });
    QVERIFY(!panel.onSaveConfig());

    QCOMPARE(readFile(kUserSwc), QByteArray("[General]\nKeyMaps-21=\"10=1\"\n"));
    QVERIFY(!exists(kUserKanvio));
    QVERIFY(!exists(kUserFactory));
    const QStringList lines = LogCapture::lines().mid(mark);
    QCOMPARE(lines.filter(QStringLiteral("ACC off, not written")).size(), 3);

    // Back on: the lists still in memory are written.
    ZovIniConfig::setAccOn();
    QVERIFY(swc.onSaveConfig());
    QVERIFY(readFile(kUserSwc).contains("KeyMaps-21=\"1000072=ff04d2\"\n"));
    QVERIFY(readFile(kUserKanvio).contains("KanvioKeyMaps-3=\"1000072=20\"\n"));
}

ZOV_TEST_MAIN(tst_FKLearnWindow)

#include "tst_FKLearnWindow.moc"
