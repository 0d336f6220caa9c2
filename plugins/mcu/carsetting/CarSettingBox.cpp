/*
 * Turns what a car-setting box reports into actions on the unit: a distance becomes a radar level,
 * a request or panel-timing frame a display data set, a clock frame the system time, touch bytes
 * mouse events. The direct path and both folder searches end in switchTo, which decides between
 * doing nothing, installing, and installing with a reboot. buildVyrdata only writes a file and
 * hands back its path; switching to it is left to the caller. BoxTouch keeps its state between
 * calls, while setBoxClock leaves its flag with the caller.
 */
#include "CarSettingBox.h"

#include "AppTagId.h"
#include "StatusBar.h"
#include "SystemHelpers.h"
#include "VYRLCDUtils.h"
#include "ZovApplication.h"
#include "ZovIniConfig.h"
#include "ZovRoot.h"
#include "ZovWindowManager.h"

#include <QDate>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QTime>
#include <QWidget>

#include <climits>

// Integer division makes the steps: 16 to 45 give 2, 46 to 75 give 3, and 136 to 165 give 6. The
// first test must stay ahead of the formula, which would give 2 for a distance below 16, since (15
// - 16) / 30 is 0.
unsigned char transRadarLevel(unsigned char distance)
{
    if (distance < 16)
        return 1;
    if (distance > 165)
        return 0;
    return (distance - 16) / 30 + 2;
}

namespace {

// logName is what the log line shows for the file.
VyrdataSwitch switchTo(const QFileInfo &file, const QString &logName, const QWidget *updateDialog)
{
    const QString current = GetVyrdataChangeName();
    qDebug() << "Recv change vyrdata name:" << logName << current;
    // Compared before the file is looked for, so the set in use answers AlreadyInUse even when the
    // path does not exist. Without this test a repeated request would install the same set and ask
    // for a reboot again.
    if (file.fileName() == current)
        return VyrdataSwitch::AlreadyInUse;
    if (!file.isFile())
        return VyrdataSwitch::NoFile;
    if (!ChangeVyrdata(file.filePath()))
        return VyrdataSwitch::ToolFailed;
    // Asked after the change, not before it: the new set is already installed when the reboot is
    // held back, and Installed tells the caller so.
    if (updateDialog && updateDialog->isVisible())
        return VyrdataSwitch::Installed;
    RequestRebootSystem();
    return VyrdataSwitch::Rebooting;
}

} // namespace

VyrdataSwitch switchVyrdata(const QString &path, const QWidget *updateDialog)
{
    return switchTo(QFileInfo(ZovPath(path)), path, updateDialog);
}

namespace {

// The first "ini" file of the data-set folder whose name matches.
template <typename Match>
VyrdataSwitch switchToFirstInFolder(Match matches, const QWidget *updateDialog)
{
    const QDir folder(ZovPath(QStringLiteral("/zovprofile/") + QStringLiteral("vyrdata/")));
    const QFileInfoList files = folder.entryInfoList(QDir::Files | QDir::NoSymLinks | QDir::Hidden, QDir::Unsorted);
    for (const QFileInfo &file : files) {
        // suffix() is the part after the last dot and the comparison is case-sensitive: "a.b.ini"
        // passes, "a.INI" does not.
        if (file.suffix() == QLatin1String("ini") && matches(file.fileName()))
            return switchTo(file, file.fileName(), updateDialog);
    }
    return VyrdataSwitch::NoFile;
}

} // namespace

VyrdataSwitch switchVyrdataByPrefix(const QString &namePrefix, const QWidget *updateDialog)
{
    // A prefix "vyrdata_1" also matches "vyrdata_12.ini", so a caller whose numbers can share
    // leading digits has to end the prefix with whatever follows the number.
    return switchToFirstInFolder([&](const QString &name) { return name.startsWith(namePrefix); }, updateDialog);
}

VyrdataSwitch switchVyrdataByName(const QString &fileName, const QWidget *updateDialog)
{
    return switchToFirstInFolder([&](const QString &name) { return name == fileName; }, updateDialog);
}

namespace {

// Builds the number from its most significant byte down, whichever end that is stored at. Bytes 12
// 34 give 0x1234 big-endian and 0x3412 little-endian. Nothing is bounded here: offset and size
// must have been checked before the call.
quint32 vyrdataNumber(const quint8 *data, int offset, int size, bool bigEndian)
{
    quint32 value = 0;
    for (int i = 0; i < size; ++i) {
        const quint8 byte = data[offset + (bigEndian ? i : size - 1 - i)];
        value = (value << 8) | byte;
    }
    return value;
}

// Has to pass before vyrdataNumber reads the field. With n = 20 a 2-byte field may start at 18 but
// not at 19; four bytes at most keep the number within 32 bits. A Fixed field passes with any
// offset because it reads nothing.
bool vyrdataFieldFits(const VyrdataField &field, int n)
{
    return field.kind == VyrdataField::Fixed
            || (field.offset >= 0 && field.size >= 1 && field.size <= 4 && field.offset + field.size <= n);
}

} // namespace

VyrdataBuild buildVyrdata(const VyrdataLayout &layout, const quint8 *data, int n, const char *logName,
                          QString *path)
{
    if (n < layout.length || layout.clockOffset < 0 || layout.clockOffset + 4 > n) {
        qWarning("%s: panel timing with %d data bytes refused (%d at least)", logName, n, layout.length);
        return VyrdataBuild::Refused;
    }
    // The clock search works on signed numbers: a clock of 2^31 or more
    // would turn negative there and pick the slowest clock.
    const quint32 clock = vyrdataNumber(data, layout.clockOffset, 4, layout.bigEndian);
    if (clock == 0 || clock > quint32(INT_MAX)) {
        qWarning("%s: panel timing with pixel clock %u refused", logName, clock);
        return VyrdataBuild::Refused;
    }
    // Holds one value per layout field in the same order, as the writing loop further down pairs
    // values.at(i) with fields.at(i). A new branch in this loop has to append exactly once or
    // return. Collecting first lets a bad field late in the layout refuse the frame before the
    // store is opened.
    QVector<quint32> values;
    for (const VyrdataField &field : layout.fields) {
        if (!vyrdataFieldFits(field, n)) {
            qWarning("%s: panel timing field %s outside the frame", logName, field.key);
            return VyrdataBuild::Refused;
        }
        if (field.kind == VyrdataField::Fixed) {
            values << field.low;
            continue;
        }
        const quint32 value = vyrdataNumber(data, field.offset, field.size, layout.bigEndian);
        // Only Number fields are held to low and high; for the flag kinds the limits are not
        // looked at and any number maps to 0 or 1.
        if (field.kind == VyrdataField::Number && (value < field.low || value > field.high)) {
            qWarning("%s: panel timing with %s %u refused (%u..%u)", logName, field.key, value, field.low,
                     field.high);
            return VyrdataBuild::Refused;
        }
        if (field.kind == VyrdataField::OneIsSet)
            values << (value == 1 ? 1u : 0u);
        else if (field.kind == VyrdataField::OneIsClear)
            values << (value == 1 ? 0u : 1u);
        else if (field.kind == VyrdataField::AboveOneIsSet)
            values << (value > 1 ? 1u : 0u);
        else
            values << value;
    }

    const QString profile = ZovPath(QStringLiteral("/zovprofile/vyrdata.ini"));
    if (!QFileInfo(profile).isFile()) {
        qDebug("%s: no vyrdata.ini in the profile, display data set kept", logName);
        return VyrdataBuild::NoProfile;
    }
    lcdclock_divs divs;
    if (!VYRLCDUtils::getLCDMatchParams(int(clock), divs)) {
        qWarning("%s: no clock setting for pixel clock %u, panel timing skipped", logName, clock);
        return VyrdataBuild::NoClock;
    }

    ZovIniConfig store(profile, 0);
    store.setValue(QStringLiteral("DISPLAY_INTERFACE/ScreenType"), 2);
    store.setValue(QStringLiteral("DISPLAY_INTERFACE/Format"), 7);
    // Source and frequency go together: divs.source 1 writes 1 and 330000000, any other source
    // writes 0 to both.
    store.setValue(QStringLiteral("LCD_CLOCK/CLKSource"), divs.source == 1 ? 1 : 0);
    store.setValue(QStringLiteral("LCD_CLOCK/CLKFreq"), divs.source == 1 ? 330000000 : 0);
    store.setValue(QStringLiteral("LCD_CLOCK/CLKDIV1"), divs.div1);
    store.setValue(QStringLiteral("LCD_CLOCK/CLKDIV2"), divs.div2);
    for (int i = 0; i < layout.fields.size(); ++i) {
        const VyrdataField &field = layout.fields.at(i);
        store.setValue(QString::fromLatin1(field.group) + QLatin1Char('/') + QString::fromLatin1(field.key),
                       values.at(i));
    }

    // Named from every data byte, also those past the layout; a name too
    // long for the file system fails the save.
    const QString name = QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(data), n).toHex().toUpper())
            + QStringLiteral(".ini");
    // Each byte gives two hex digits, so the bytes 0A FF would become "/tmp/0AFF.ini". An equal
    // frame gives an equal name, which suits the comparison by file name in switchVyrdata.
    const QString target = QStringLiteral("/tmp/") + name;
    if (!store.saveFile(ZovPath(target), true, true)) {
        qWarning() << logName << ": cannot write the display data set" << target;
        return VyrdataBuild::SaveFailed;
    }
    *path = target;
    // The caller's path is assigned only on this way out; with any other result it keeps its old
    // content.
    return VyrdataBuild::Written;
}

bool setBoxClock(const quint8 *d, bool *clockShown, const char *logName)
{
    const int year = 2000 + d[1];
    // Both tests come before the tag and the time are touched, so a dropped frame changes nothing.
    // The year byte spans 2000 to 2255, and 29 February passes only in a leap year.
    if (!QDate::isValid(year, d[2], d[3]) || !QTime::isValid(d[4], d[5], d[6])) {
        qWarning("%s: clock %d-%d-%d %d:%d:%d dropped", logName, year, d[2], d[3], d[4], d[5], d[6]);
        return false;
    }
    ZovApplication::instance()->setTag(APP_TAG_CLOCK_12H, (d[0] & 0x01) ? 1 : 0);
    ZovApplication::setDateTime(year, d[2], d[3], d[4], d[5], d[6], false);
    // The flag is set only when there was a status bar to switch on; until then each valid clock
    // frame tries again.
    if (!*clockShown) {
        if (StatusBar *bar = ZovWindowManager::getStatusBar()) {
            bar->setTimeVisible(true);
            *clockShown = true;
        }
    }
    return true;
}

void BoxTouch::inject(const quint8 *d)
{
    const int scale = 4096;
    // A default QSize is invalid, so the first call fetches the window size.
    if (!m_windowSize.isValid())
        m_windowSize = ZovApplication::getAppWindowSize();
    int type;
    if (d[0] != 0) {
        m_x = unsigned(d[1]) << 8 | d[2];
        m_y = unsigned(d[3]) << 8 | d[4];
        // The numbers match Qt's QEvent types: 2 is a button press, 5 a move and 3 a release. The
        // state left by the previous frame picks press or move, so m_touching may only be set
        // after this choice.
        type = m_touching ? 5 : 2;
        m_touching = true;
    } else {
        m_touching = false;
        type = 3;
    }
    const float width = float(m_windowSize.width());
    const float height = float(m_windowSize.height());
    // Raw 2048 on a window 1024 pixels wide gives 2048 / 4096 * 1024 = 512. m_x and m_y stay in
    // box units, so a lift, which reads only d[0], can reuse them.
    const unsigned x = unsigned(float(m_x) / float(scale) * width);
    const unsigned y = unsigned(float(m_y) / float(scale) * height);
    ZovApplication::instance()->simulateMouse(type, int(x), int(y));
}
