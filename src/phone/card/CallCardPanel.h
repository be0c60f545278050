#pragma once

#include "calling/model/CallList.h"
#include "coordinator/Offer.h"
#include "phone/card/CardWindowSystem.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

namespace ostrane {

class MacCallCoordinator;

/// The floating call card's panel: shows the card while there is something to act on (an
/// offer, the shown call, a held call) and the application has no main window, places it where
/// it was last left on a screen that still shows it (else at the top-right corner of the main
/// screen), keeps it as tall as the card, and hides it again as soon as the main window is back.
/// One for the whole run, made by the application's delegate after launch; every change of the
/// coordinator's offers or calls and of the main window leads to one later update. Main thread.
class CallCardPanel : public QObject
{
    Q_OBJECT

public:
    /// The panel is always this wide: a 440-point column with 30 points of margin around it.
    static constexpr int kWidth = 500;
    /// Its height until the card reports its own: a window system makes the panel this size.
    static constexpr int kInitialHeight = 200;

    /// `calls` and `shell` go into the card; `windows` is the window system it shows on.
    CallCardPanel(MacCallCoordinator *calls, QObject *shell, std::unique_ptr<CardWindowSystem> windows,
                  QObject *parent = nullptr);
    ~CallCardPanel() override;

    CardWindowSystem &windows() const { return *m_windows; }

    /// There is something for the card to show: an offer, the shown call or a held call.
    static bool wanted(const QList<coordinator::Offer> &offers, const std::optional<CallEntry> &shown,
                       const CallList::Entries &calls);

    /// Shows or hides the panel as the coordinator and the main window want it.
    void update();
    /// Makes the panel as tall as the card, keeping its top edge.
    void resize(qreal height);

private:
    void show();
    void hide();
    /// One update after the change that asked for it has finished.
    void scheduleUpdate();

    QPointer<MacCallCoordinator> m_calls;
    QPointer<QObject> m_shell;
    std::unique_ptr<CardWindowSystem> m_windows;
};

} // namespace ostrane
