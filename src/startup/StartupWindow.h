#pragma once

#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

namespace ostrane {

class StartupLook;

/// The main window as it first shows: "Ostrane" (identifier "main"), 1180 by 760 points and at
/// least 820 by 560, with the start-up screen (StartupLook) over all of it, the menu bar too,
/// while `starting`. Made and drawn with Qt Quick alone, no QML, so that the launcher shows it
/// before the rest of the app is loaded. The app's content (MainContent) goes in behind the
/// start-up screen and says when the start-up ends; `progressName` is what the spinner says to
/// assistive technology meanwhile. Shown by whoever makes it. Main thread.
class StartupWindow : public QQuickWindow
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool starting READ starting WRITE setStarting NOTIFY startingChanged)
    Q_PROPERTY(QString progressName READ progressName WRITE setProgressName NOTIFY progressNameChanged)

public:
    explicit StartupWindow(QWindow *parent = nullptr);

    bool starting() const { return m_starting; }
    void setStarting(bool starting);
    QString progressName() const { return m_progressName; }
    void setProgressName(const QString &name);

    StartupLook *look() const { return m_look; }

Q_SIGNALS:
    void startingChanged();
    void progressNameChanged();

private:
    StartupLook *m_look;
    bool m_starting = true;
    QString m_progressName;
};

} // namespace ostrane
