#pragma once

#include <QObject>
#include <QPalette>

namespace ostrane {

class Theme;

/// The colours Qt Widgets draw with (the tray item's menu, the file and message dialogs), made of
/// the kit's, so that a widget looks as the windows beside it do. While this object exists in a
/// QApplication, every widget draws with the palette of the desktop's appearance and follows it
/// as it changes; Qt Quick keeps its own. Elsewhere it does nothing. Main thread.
class WidgetPalette : public QObject
{
    Q_OBJECT

public:
    /// The kit's colours in a widget palette, light or dark.
    static QPalette palette(bool dark);

    explicit WidgetPalette(QObject *parent = nullptr);

private:
    void apply();

    Theme *m_theme = nullptr; // follows the desktop's appearance
};

} // namespace ostrane
