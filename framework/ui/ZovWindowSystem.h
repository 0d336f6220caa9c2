#pragma once

#include <QBrush>
#include <Qt>

// The few window-server operations the unit relies on, carried over to Qt 5.
// The Qt 4 window server (QWSServer) ran inside the main program; Qt 5 has no
// such server, so each operation here takes its nearest Qt 5 form:
//
//   sendKeyEvent    the key enters Qt's window-system input queue for the
//                   focus window (the path a hardware key takes): shortcuts,
//                   the application's event filters and the focus widget all
//                   see it as a spontaneous event. Like the server's queue it
//                   is delivered from the event loop, not on the caller's stack.
//   enablePainting  painting of every top-level widget is switched off and
//                   on again (the server stopped flushing to the screen).
//   setBackground   the colour behind all windows. Qt 5 has no server
//                   background: the framebuffer platform clears every part of
//                   the screen no window covers to black, and the window
//                   manager covers the whole screen. The brush is only kept.
//   closeMouse      touch input is suspended: the server stopped reading the
//   openMouse       touch device while another program (the calibration
//                   tool) read it. Qt 5's touch handler holds no grab on the
//                   device, so touches reaching the windows meanwhile are
//                   dropped until openMouse.
namespace ZovWindowSystem {

void sendKeyEvent(int unicode, int keycode, Qt::KeyboardModifiers modifiers,
                  bool isPress, bool autoRepeat);

void enablePainting(bool enable);
bool isPaintingEnabled();

void setBackground(const QBrush &brush);
QBrush background();

void closeMouse();
void openMouse();
bool isMouseOpen();

} // namespace ZovWindowSystem
