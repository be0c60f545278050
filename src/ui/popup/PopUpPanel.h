#pragma once

#include <QObject>
#include <QPointer>

#include <memory>

class QQuickItem;
class QQuickWindow;

namespace ostrane {

class KeyPanel;
class PopUpMenuModel;

/// One open pop-up menu: its floating window beside the control's window, and what watches for
/// the menu to close (a click elsewhere in the application, the application losing the active
/// state, the control's window moving or being resized). At most one is open in the whole
/// application; every opening makes a new panel, window and model. Main thread.
class PopUpPanel : public QObject
{
    Q_OBJECT

public:
    /// Closes the open menu, if any, and opens one for the model below (or above) `anchor`.
    /// Nothing opens when the anchor is in no window or its menu cannot be made.
    static PopUpPanel *show(PopUpMenuModel *model, QQuickItem *anchor);
    static PopUpPanel *current();

    ~PopUpPanel() override;

    bool isOpen() const { return m_open; }
    QQuickWindow *window() const;
    /// The control the menu opened for; null once it is gone.
    QQuickItem *anchor() const { return m_anchor; }
    /// Harmless when already closed. The panel deletes itself afterwards.
    void close();

Q_SIGNALS:
    void closed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    PopUpPanel(PopUpMenuModel *model, QQuickItem *anchor, QQuickWindow *parentWindow);
    bool open();

    std::unique_ptr<KeyPanel> m_panel;
    QPointer<PopUpMenuModel> m_model;
    QPointer<QQuickItem> m_anchor;
    QPointer<QQuickWindow> m_parent;
    QPointer<QQuickItem> m_view;
    QList<QMetaObject::Connection> m_observers;
    bool m_monitoring = false;
    bool m_open = false;
};

} // namespace ostrane
