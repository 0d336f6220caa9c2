#pragma once

#include "SimLine.h"

#include <QByteArray>
#include <QMap>
#include <QSet>
#include <QString>

#include <functional>

// What the boxes on the 2E frame share: the line, the frames to and from the
// unit, and the two commands every such box takes after its own:
// "= TYPE DATA" (the box builds the frame) and bare hex (sent as it is).
class RaiseBox
{
public:
    explicit RaiseBox(unsigned baud)
        : m_baud(baud)
    {
    }
    virtual ~RaiseBox() = default;

    bool openPty(const QString &linkPath);
    // One command line; false when it is not understood.
    bool run(const QString &text);

protected:
    enum class Handled { No, Done, Bad };
    static Handled handled(bool ok) { return ok ? Handled::Done : Handled::Bad; }

    // The box's own commands, asked first.
    virtual Handled runOwn(Sim::Command &command) = 0;
    // What a frame from the unit means, for its "recv" line; empty when unknown.
    virtual QString describe(quint8 type, const QByteArray &data) const;
    // Called after a good frame from the unit has been printed.
    virtual void answer(quint8 type, const QByteArray &data, const QString &meaning);
    // Takes the frames from the front of m_buffer; by default the good 2E
    // frames, the other bytes printed as skipped.
    virtual void cut();

    void send(quint8 type, const QByteArray &data);
    // key NAME|NUMBER [press|release|hold MS], and [held] (state 2) where
    // the box has it: the key frame, type 02 (code, 1 pressed, 0 released).
    // A tap of a code in wholeClicks is its pressed frame alone, which the
    // unit takes as a whole click.
    Handled keyCommand(Sim::Command &command, const QMap<QString, int> &names, bool held = false,
                       const QSet<int> &wholeClicks = QSet<int>());
    // touch press|move|release X Y, tap X Y (pressed, then released): each
    // touch to send with its state, 1 pressed, 0 released, moveState moved;
    // X and Y 0..maxCoordinate.
    Handled touchCommand(Sim::Command &command, int moveState,
                         const std::function<void(int state, int x, int y)> &touch, int maxCoordinate = 0xFFFF);
    void key(int code, int state);
    // Prints a good frame from the unit and answers it.
    void received(const QByteArray &frame);
    void skipped(const QByteArray &bytes);

    Sim::Line m_line;
    QByteArray m_buffer;

private:
    const unsigned m_baud;
};

// The car-setting boxes that share their keys, touches, clock, version and
// panel timing:
//   key NAME|NUMBER [press|release|hold MS]   type 02
//   touch press|move|release X Y, tap X Y     type 05 (state, X and Y big-endian,
//                                             0..4095 of the screen's 4096)
//   clock [12h] [YYYY-MM-DD HH:MM:SS]         type 04, now by default
//   version                                   type 71, the box's version
//   panel NAME|HEX                            the panel timing frame
// and the answers to the unit's "request version", "request clock" and
// "request panel" (the names describe() gives its frames).
class SettingBox : public RaiseBox
{
public:
    // The panel timing frame: its type and its data's size (or at least that).
    struct PanelFrame {
        quint8 type;
        int size;
        bool orLonger;
    };

    SettingBox(unsigned baud, const QMap<QString, int> &keyNames, const QMap<QString, QByteArray> &panels,
               PanelFrame panelFrame, const QByteArray &version, const QSet<int> &wholeClicks = QSet<int>());

protected:
    // The box's commands besides the shared ones, asked first.
    virtual Handled runExtra(Sim::Command &command);

    Handled runOwn(Sim::Command &command) override;
    void answer(quint8 type, const QByteArray &data, const QString &meaning) override;

private:
    Handled clockCommand(Sim::Command &command);
    void sendClock();

    const QMap<QString, int> m_keyNames;
    const QMap<QString, QByteArray> m_panels;
    const PanelFrame m_panelFrame;
    const QByteArray m_version;
    const QSet<int> m_wholeClicks;
    QByteArray m_panel;
    qint64 m_clockOffset = 0;   // ms from the computer's clock
    bool m_twelveHour = false;
};
