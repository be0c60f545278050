#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>

namespace ostrane::test {

/// Drives the X display the way a person at the keyboard would: real key presses through the
/// X test extension (xdotool), and screenshots of a window. Needs a QGuiApplication on the xcb
/// platform for the screenshots.
class DisplayDriver
{
public:
    /// True when an X display is there to drive.
    static bool available();

    /// Gives the window the keyboard focus.
    static bool focus(quint64 window);
    /// Types text into the focused window, character by character.
    static bool type(const QString &text);
    /// Presses keys by their X names ("Return", "Tab", "space").
    static bool key(const QStringList &keys);
    /// Clicks the left button at a point of the window (in its own coordinates), where a control
    /// has no key of its own.
    static bool click(quint64 window, int x, int y);
    /// Gives the window this size.
    static bool resize(quint64 window, int width, int height);
    /// Presses the left button at `from` and lets it go at `to` (window coordinates, which may
    /// lie outside the window), as a person drags a scroll bar's handle.
    static bool drag(quint64 window, QPoint from, QPoint to);
    /// Saves the window's pixels as a PNG; false when nothing could be grabbed.
    static bool screenshot(quint64 window, const QString &path);

private:
    static bool xdotool(const QStringList &arguments);
};

} // namespace ostrane::test
