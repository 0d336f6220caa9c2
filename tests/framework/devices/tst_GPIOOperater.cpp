/*
 * Tests the gpio_ functions and the GPIOOperater class against ordinary files that stand in for
 * the kernel's sysfs entries. makeSysfs() plants the files for one pin, a call then reads or
 * writes them, and the test compares the raw bytes left behind. init() removes the tree before
 * each test function and data row, so a test that skips makeSysfs() sees a system without that
 * pin. Failures are printed on standard output, so StdoutCapture sends descriptor 1 to a temporary
 * file while such a call runs.
 */
#include "GPIOOperater.h"
#include "gpio.h"

#include "ZovTestSupport.h"

#include <QTemporaryFile>
#include <QTest>

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

namespace {

// Collects what is printed on standard output while it lives.
class StdoutCapture
{
public:
    StdoutCapture()
    {
        // Text already buffered must leave through the real standard output first; flushed later,
        // it would land in the file and count as captured.
        fflush(stdout);
        m_file.open();
        m_saved = dup(STDOUT_FILENO);
        dup2(m_file.handle(), STDOUT_FILENO);
    }
    ~StdoutCapture() { finish(); }

    // Restores standard output and returns the captured text. The restore runs once: m_saved then
    // becomes -1, so a later call, such as the destructor's, only returns the stored text.
    QByteArray finish()
    {
        if (m_saved >= 0) {
            // Printed text may still sit in the stdio buffer, so it is flushed while descriptor 1
            // still points at the file.
            fflush(stdout);
            dup2(m_saved, STDOUT_FILENO);
            close(m_saved);
            m_saved = -1;
            // Descriptor 1 shared the file's offset, which now stands behind the last byte
            // written, so reading has to go back to the start.
            m_file.seek(0);
            m_text = m_file.readAll();
        }
        return m_text;
    }

private:
    QTemporaryFile m_file;
    int m_saved = -1;
    QByteArray m_text;
};

enum Op { Export, Unexport, SetDir, SetValue, GetValue, SetEdge };

// Each call takes only what it needs: text for SetDir and SetEdge, value for SetValue, out for
// GetValue. The remaining arguments are ignored, so a table without GetValue rows can pass a null
// out.
int run(Op op, unsigned int gpio, const char *text, unsigned int value, unsigned int *out)
{
    switch (op) {
    case Export: return gpio_export(gpio);
    case Unexport: return gpio_unexport(gpio);
    case SetDir: return gpio_set_dir(gpio, text);
    case SetValue: return gpio_set_value(gpio, value);
    case GetValue: return gpio_get_value(gpio, out);
    case SetEdge: return gpio_set_edge(gpio, text);
    }
    return 0;
}

void makeSysfs(unsigned int gpio)
{
    const QString dir = QStringLiteral("/sys/class/gpio/gpio%1/").arg(gpio);
    ZovTest::writeFile(QStringLiteral("/sys/class/gpio/export"), QByteArray());
    ZovTest::writeFile(QStringLiteral("/sys/class/gpio/unexport"), QByteArray());
    ZovTest::writeFile(dir + "direction", QByteArray("in\n"));
    ZovTest::writeFile(dir + "value", QByteArray("0\n"));
    ZovTest::writeFile(dir + "edge", QByteArray("none\n"));
}

} // namespace

// QFETCH and addColumn carry the value in a QVariant, which needs the type registered; the macro
// has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Op)

class tst_GPIOOperater : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void helpersWriteKernelText_data();
    void helpersWriteKernelText();
    void getValueReadsFirstByte_data();
    void getValueReadsFirstByte();
    void missingFileIsReported_data();
    void missingFileIsReported();
    void fdOpenIsNonBlocking();

    void exportsOnConstruction();
    void failedExportLeavesNoPin();
    void valuePathAndTags();
};

void tst_GPIOOperater::init()
{
    QDir(ZovTest::rootPath(QStringLiteral("/sys"))).removeRecursively();
}

// The expected bytes show two forms: export and unexport write the bare number, while direction,
// value and edge include the terminating zero. Those arrays are built with an explicit size, 4 for
// "out", because a plain string constructor would stop at the zero.
void tst_GPIOOperater::helpersWriteKernelText_data()
{
    QTest::addColumn<Op>("op");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<uint>("value");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("written");

    QTest::newRow("export") << Export << QByteArray() << 0u << "/sys/class/gpio/export" << QByteArray("37");
    QTest::newRow("unexport") << Unexport << QByteArray() << 0u << "/sys/class/gpio/unexport" << QByteArray("37");
    QTest::newRow("direction out") << SetDir << QByteArray("out") << 0u
                                   << "/sys/class/gpio/gpio37/direction" << QByteArray("out\0", 4);
    QTest::newRow("direction in") << SetDir << QByteArray("in") << 0u
                                  << "/sys/class/gpio/gpio37/direction" << QByteArray("in\0", 3);
    QTest::newRow("value 1") << SetValue << QByteArray() << 1u << "/sys/class/gpio/gpio37/value"
                             << QByteArray("1\0", 2);
    // Any non-zero number counts as high, so 5 is written as "1" and not as "5".
    QTest::newRow("value 5 is high") << SetValue << QByteArray() << 5u
                                     << "/sys/class/gpio/gpio37/value" << QByteArray("1\0", 2);
    QTest::newRow("value 0") << SetValue << QByteArray() << 0u << "/sys/class/gpio/gpio37/value"
                             << QByteArray("0\0", 2);
    QTest::newRow("edge both") << SetEdge << QByteArray("both") << 0u
                               << "/sys/class/gpio/gpio37/edge" << QByteArray("both\0", 5);
    QTest::newRow("edge falling") << SetEdge << QByteArray("falling") << 0u
                                  << "/sys/class/gpio/gpio37/edge" << QByteArray("falling\0", 8);
}

void tst_GPIOOperater::helpersWriteKernelText()
{
    QFETCH(Op, op);
    QFETCH(QByteArray, text);
    QFETCH(uint, value);
    QFETCH(QString, file);
    QFETCH(QByteArray, written);

    makeSysfs(37);
    QCOMPARE(run(op, 37, text.constData(), value, nullptr), 0);
    // The comparison covers the whole file. No planted content is longer than the text written
    // over it ("in\n" has 3 bytes, "out\0" has 4), so no old bytes can trail behind.
    QCOMPARE(ZovTest::readFile(file), written);
}

// Only the character '0' reads as 0. Another character, even a zero byte, reads as 1, and an empty
// file gives 0 with the call still succeeding.
void tst_GPIOOperater::getValueReadsFirstByte_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<uint>("value");

    QTest::newRow("0") << QByteArray("0\n") << 0u;
    QTest::newRow("1") << QByteArray("1\n") << 1u;
    QTest::newRow("other character") << QByteArray("x") << 1u;
    QTest::newRow("zero byte") << QByteArray("\0", 1) << 1u;
    QTest::newRow("empty file") << QByteArray() << 0u;
}

void tst_GPIOOperater::getValueReadsFirstByte()
{
    QFETCH(QByteArray, content);
    QFETCH(uint, value);

    ZovTest::writeFile(QStringLiteral("/sys/class/gpio/gpio37/value"), content);
    // 77 is neither possible answer, so an output left unwritten fails the comparison.
    unsigned int got = 77;
    QCOMPARE(gpio_get_value(37, &got), 0);
    QCOMPARE(got, value);

    // The constructor needs the export file, but planting it also resets value to "0\n"; the row's
    // content is therefore written again afterwards.
    makeSysfs(37);
    GPIOOperater pin(37);
    ZovTest::writeFile(QStringLiteral("/sys/class/gpio/gpio37/value"), content);
    got = 77;
    QCOMPARE(pin.getValue(&got), 0);
    QCOMPARE(got, value);
}

void tst_GPIOOperater::missingFileIsReported_data()
{
    QTest::addColumn<Op>("op");
    QTest::addColumn<QByteArray>("message");

    QTest::newRow("export") << Export << QByteArray("\nFailed export GPIO-12\n");
    QTest::newRow("unexport") << Unexport << QByteArray("\nFailed unexport GPIO-12\n");
    QTest::newRow("direction") << SetDir << QByteArray("\nFailed set GPIO-12 direction\n");
    QTest::newRow("value") << SetValue << QByteArray("\nFailed set GPIO-12 value\n");
    QTest::newRow("get value") << GetValue << QByteArray("\nFailed get GPIO-12 value\n");
    QTest::newRow("edge") << SetEdge << QByteArray("\nFailed set GPIO-12 edge\n");
}

void tst_GPIOOperater::missingFileIsReported()
{
    QFETCH(Op, op);
    QFETCH(QByteArray, message);

    unsigned int value = 0;
    int result = 0;
    StdoutCapture capture;
    result = run(op, 12, "out", 1, &value);
    // Capturing ends before the checks, so a failing check prints its own message on the real
    // standard output.
    const QByteArray printed = capture.finish();
    QVERIFY2(result < 0, qPrintable(QString::number(result)));
    QCOMPARE(printed, message);
    // A failed call must not have created the path it could not open.
    QVERIFY(!QFileInfo::exists(ZovTest::rootPath(QStringLiteral("/sys"))));
}

void tst_GPIOOperater::fdOpenIsNonBlocking()
{
    makeSysfs(37);
    const int fd = gpio_fd_open(37, O_RDONLY);
    QVERIFY(fd >= 0);
    // The caller passed only O_RDONLY, so the non-blocking flag has to come from gpio_fd_open()
    // itself.
    QVERIFY(fcntl(fd, F_GETFL) & O_NONBLOCK);
    char ch = 0;
    QCOMPARE(read(fd, &ch, 1), ssize_t(1));
    QCOMPARE(ch, '0');
    QCOMPARE(gpio_fd_close(fd), 0);

    QVERIFY(gpio_fd_open(38, O_RDONLY) < 0);
}

void tst_GPIOOperater::exportsOnConstruction()
{
    makeSysfs(37);
    GPIOOperater pin(37);
    QCOMPARE(pin.getIONum(), quint16(37));
    QCOMPARE(ZovTest::readFile(QStringLiteral("/sys/class/gpio/export")), QByteArray("37"));

    QCOMPARE(pin.setDir("out"), 0);
    QCOMPARE(pin.setValue(1), 0);
    QCOMPARE(pin.setEdge("rising"), 0);
    QCOMPARE(ZovTest::readFile(QStringLiteral("/sys/class/gpio/gpio37/direction")), QByteArray("out\0", 4));
    QCOMPARE(ZovTest::readFile(QStringLiteral("/sys/class/gpio/gpio37/value")), QByteArray("1\0", 2));
    QCOMPARE(ZovTest::readFile(QStringLiteral("/sys/class/gpio/gpio37/edge")), QByteArray("rising\0", 7));
    unsigned int value = 0;
    QCOMPARE(pin.getValue(&value), 0);
    QCOMPARE(value, 1u);
}

void tst_GPIOOperater::failedExportLeavesNoPin()
{
    // The message is printed by the constructor, so capturing has to start before the object
    // exists.
    StdoutCapture capture;
    GPIOOperater pin(37);
    QCOMPARE(capture.finish(), QByteArray("\nFailed export GPIO-37\n"));
    QCOMPARE(pin.getIONum(), quint16(0));

    // the pin's files appear later: the object still leaves them alone
    makeSysfs(37);
    unsigned int value = 5;
    // With no pin held, each call returns -1 before touching anything: value keeps its 5 and the
    // files keep their planted text.
    QCOMPARE(pin.setDir("out"), -1);
    QCOMPARE(pin.setValue(1), -1);
    QCOMPARE(pin.setEdge("both"), -1);
    QCOMPARE(pin.getValue(&value), -1);
    QCOMPARE(value, 5u);
    QCOMPARE(ZovTest::readFile(QStringLiteral("/sys/class/gpio/gpio37/direction")), QByteArray("in\n"));
    QCOMPARE(ZovTest::readFile(QStringLiteral("/sys/class/gpio/gpio37/value")), QByteArray("0\n"));
}

void tst_GPIOOperater::valuePathAndTags()
{
    makeSysfs(37);
    GPIOOperater pin(37);
    // The path comes back in its plain form, without passing through ZovTest::rootPath().
    QCOMPARE(pin.getValuePath(), QStringLiteral("/sys/class/gpio/gpio37/value"));
    QCOMPARE(pin.getTag(), 0ul);
    QVERIFY(pin.getStringTag().isEmpty());
    pin.setTag(0x5021);
    pin.setStringTag(QStringLiteral("reverse"));
    QCOMPARE(pin.getTag(), 0x5021ul);
    QCOMPARE(pin.getStringTag(), QStringLiteral("reverse"));
}

QTEST_GUILESS_MAIN(tst_GPIOOperater)

#include "tst_GPIOOperater.moc"
