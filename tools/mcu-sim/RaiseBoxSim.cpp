/*
 * Handles what boxes with this frame format share: a command line becomes frames to the unit, and
 * bytes from the unit are cut into frames, printed and perhaps answered. RaiseBox::run asks runOwn
 * first and falls back to a frame or plain bytes given in hex. An incoming frame takes the path
 * cut, received, describe, answer, where the text from describe both names the frame in the log
 * and selects the reply. SettingBox adds clock, version and panel, keeps the clock and panel last
 * set, and sends the same data on a command as on a request.
 */
#include "RaiseBoxSim.h"

#include "RaiseFrame.h"

#include <QDateTime>
#include <QTimer>

bool RaiseBox::openPty(const QString &linkPath)
{
    return m_line.open(linkPath, m_baud, [this](const QByteArray &bytes) {
        m_buffer.append(bytes);
        cut();
    });
}

bool RaiseBox::run(const QString &text)
{
    Sim::Command command(text);
    if (command.isEmpty())
        return true;
    switch (runOwn(command)) {
    // Only No lets the line go on to the hex forms below; Bad is final, so a command refused by
    // runOwn isn't tried as bytes.
    case Handled::Done:
        return true;
    case Handled::Bad:
        return false;
    case Handled::No:
        break;
    }
    QByteArray bytes;
    if (command.verb == QLatin1String("=")) {
        // One type byte and up to 255 data bytes, as the length is a single byte; a type alone
        // makes a frame without data.
        if (!Sim::parseHex(command.rest, &bytes) || bytes.isEmpty() || bytes.size() > 1 + 255)
            return false;
        send(quint8(bytes.at(0)), bytes.mid(1));
        return true;
    }
    if (!Sim::parseHex(command.line, &bytes))
        return false;
    m_line.send(bytes);
    return true;
}

QString RaiseBox::describe(quint8, const QByteArray &) const
{
    return QString();
}

void RaiseBox::answer(quint8, const QByteArray &, const QString &)
{
}

void RaiseBox::cut()
{
    static const Sim::FrameShape shape = {
        char(RaiseFrame::StartByte), RaiseFrame::MinSize, &RaiseFrame::packageSize,
        [](const QByteArray &frame) { return RaiseFrame::isAvailable(frame, 0, frame.size() - 1, frame.size()); },
    };
    Sim::cutFrames(&m_buffer, shape, [this](const QByteArray &frame) { received(frame); },
                   [this](const QByteArray &bytes) { skipped(bytes); });
}

void RaiseBox::send(quint8 type, const QByteArray &data)
{
    m_line.send(RaiseFrame::make(type, reinterpret_cast<const quint8 *>(data.constData()), data.size()));
}

RaiseBox::Handled RaiseBox::keyCommand(Sim::Command &c, const QMap<QString, int> &names, bool held,
                                       const QSet<int> &wholeClicks)
{
    if (c.words.isEmpty() || c.words.size() > 3)
        return Handled::No;
    const QString name = c.words.at(0);
    const int code = names.contains(name) ? names.value(name) : c.number(name, 0, 255);
    const QString how = c.words.value(1);
    if (!c.ok)
        return Handled::Bad;
    if (c.words.size() == 1) {
        key(code, 1);
        // For a code in wholeClicks the press frame alone is the full click, so no release follows
        // it. This holds for the one-word form; an explicit release is still sent.
        if (!wholeClicks.contains(code))
            key(code, 0);
    } else if (how == QLatin1String("press") && c.words.size() == 2) {
        key(code, 1);
    } else if (held && how == QLatin1String("held") && c.words.size() == 2) {
        key(code, 2);
    } else if (how == QLatin1String("release") && c.words.size() == 2) {
        key(code, 0);
    } else if (how == QLatin1String("hold") && c.words.size() == 3) {
        const int ms = c.number(c.words.at(2), 0, 60000);
        if (!c.ok)
            return Handled::Bad;
        key(code, 1);
        // The command returns at once and the release follows from the event loop, so later
        // commands may be sent in between. The timer holds a plain this: the box must live until
        // it fires, up to 60 s later.
        QTimer::singleShot(ms, [this, code] { key(code, 0); });
    } else {
        return Handled::Bad;
    }
    return Handled::Done;
}

RaiseBox::Handled RaiseBox::touchCommand(Sim::Command &c, int moveState,
                                         const std::function<void(int state, int x, int y)> &touch,
                                         int maxCoordinate)
{
    const int offset = c.verb == QLatin1String("touch") ? 1 : 0;
    if ((!offset && c.verb != QLatin1String("tap")) || c.words.size() != 2 + offset)
        return Handled::No;
    const int x = c.number(c.words.at(offset), 0, maxCoordinate);
    const int y = c.number(c.words.at(offset + 1), 0, maxCoordinate);
    const QString action = offset ? c.words.at(0) : QString();
    if (!c.ok)
        return Handled::Bad;
    if (!offset) {
        touch(1, x, y);
        touch(0, x, y);
    } else if (action == QLatin1String("press")) {
        touch(1, x, y);
    } else if (action == QLatin1String("move")) {
        // What a move looks like differs by box, so the state is passed in; SettingBox gives 1,
        // the same as a press.
        touch(moveState, x, y);
    } else if (action == QLatin1String("release")) {
        touch(0, x, y);
    } else {
        return Handled::Bad;
    }
    return Handled::Done;
}

void RaiseBox::key(int code, int state)
{
    // State 1 is pressed, 0 released and 2 held; a click of code 4 sends 04 01, then 04 00.
    send(0x02, QByteArray() + char(code) + char(state));
}

void RaiseBox::received(const QByteArray &frame)
{
    const quint8 type = quint8(frame.at(1));
    const int n = quint8(frame.at(2));
    const QByteArray data = frame.mid(3, n);
    QString line = m_line.stamp() + QString::asprintf("recv type=%02X len=%d data=%s check=%02X ok", type, n,
                                                      data.toHex().toUpper().constData(), quint8(frame.at(3 + n)));
    const QString meaning = describe(type, data);
    if (!meaning.isEmpty())
        line += QLatin1Char(' ') + meaning;
    // Printed before answer runs, so the request shows ahead of its reply.
    Sim::say(line);
    answer(type, data, meaning);
}

void RaiseBox::skipped(const QByteArray &bytes)
{
    Sim::say(m_line.stamp() + QStringLiteral("skip %1").arg(Sim::hex(bytes)));
}

SettingBox::SettingBox(unsigned baud, const QMap<QString, int> &keyNames, const QMap<QString, QByteArray> &panels,
                       PanelFrame panelFrame, const QByteArray &version, const QSet<int> &wholeClicks)
    : RaiseBox(baud)
    , m_keyNames(keyNames)
    , m_panels(panels)
    , m_panelFrame(panelFrame)
    , m_version(version)
    , m_wholeClicks(wholeClicks)
    , m_panel(panels.value(QStringLiteral("800x480")))
{
}

RaiseBox::Handled SettingBox::runExtra(Sim::Command &)
{
    return Handled::No;
}

RaiseBox::Handled SettingBox::runOwn(Sim::Command &c)
{
    // The derived box comes first, so it can add a verb or take over one of those below.
    const Handled extra = runExtra(c);
    if (extra != Handled::No)
        return extra;
    if (c.verb == QLatin1String("key"))
        return keyCommand(c, m_keyNames, false, m_wholeClicks);
    if (c.verb == QLatin1String("touch") || c.verb == QLatin1String("tap")) {
        // the unit takes X and Y as parts of 4096
        return touchCommand(c, 1, [this](int state, int x, int y) {
            // High byte first: X 4095 goes as 0F FF.
            send(0x05, QByteArray() + char(state) + char(x >> 8) + char(x) + char(y >> 8) + char(y));
        }, 4095);
    }
    if (c.verb == QLatin1String("clock"))
        return clockCommand(c);
    if (c.verb == QLatin1String("version") && c.words.isEmpty()) {
        send(0x71, m_version);
        return Handled::Done;
    }
    if (c.verb == QLatin1String("panel") && c.words.size() == 1) {
        // A preset name is tried first, and what isn't one is read as hex; only hex needs the size
        // test. Nothing is stored until the data fits, so a bad panel leaves the old answer in
        // place.
        QByteArray data = m_panels.value(c.words.at(0));
        if (data.isEmpty()) {
            if (!Sim::parseHex(c.rest, &data))
                return Handled::Bad;
            const bool fits = m_panelFrame.orLonger ? data.size() >= m_panelFrame.size : data.size() == m_panelFrame.size;
            if (!fits)
                return Handled::Bad;
        }
        m_panel = data;
        send(m_panelFrame.type, m_panel);
        return Handled::Done;
    }
    return Handled::No;
}

RaiseBox::Handled SettingBox::clockCommand(Sim::Command &c)
{
    QStringList parts = c.words;
    // A clock command without 12h clears the flag again, while a time set earlier stays in force.
    m_twelveHour = parts.removeAll(QStringLiteral("12h")) > 0;
    if (parts.size() == 2) {
        const QDateTime time = QDateTime::fromString(parts.join(QLatin1Char(' ')), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // the year goes in one byte after 2000
        if (!time.isValid() || time.date().year() < 2000 || time.date().year() > 2255)
            return Handled::Bad;
        // The difference to the computer's clock is kept, not the time, so the set clock runs on:
        // one set an hour ahead stays 3600000 ms ahead.
        m_clockOffset = QDateTime::currentDateTime().msecsTo(time);
    } else if (!parts.isEmpty()) {
        return Handled::Bad;
    }
    sendClock();
    return Handled::Done;
}

void SettingBox::answer(quint8, const QByteArray &, const QString &meaning)
{
    // The text alone selects the reply, so these words must match those the box's describe
    // returns; anything else gets no reply.
    if (meaning == QLatin1String("request version"))
        send(0x71, m_version);
    else if (meaning == QLatin1String("request clock"))
        sendClock();
    else if (meaning == QLatin1String("request panel"))
        send(m_panelFrame.type, m_panel);
}

void SettingBox::sendClock()
{
    // Date and time come from one reading, so midnight can't fall between them. The hour is 0..23
    // even with the 12-hour flag set; 2026-12-01 13:05:09 without it gives 00 1A 0C 01 0D 05 09.
    const QDateTime now = QDateTime::currentDateTime().addMSecs(m_clockOffset);
    const QDate date = now.date();
    const QTime time = now.time();
    QByteArray d;
    d.append(char(m_twelveHour ? 1 : 0)).append(char(date.year() - 2000)).append(char(date.month()));
    d.append(char(date.day())).append(char(time.hour())).append(char(time.minute())).append(char(time.second()));
    send(0x04, d);
}
