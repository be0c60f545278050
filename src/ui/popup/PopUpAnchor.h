#pragma once

#include "ui/popup/PopUpAction.h"
#include "ui/popup/PopUpChoice.h"

#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace ostrane {

class PopUpMenuModel;
class PopUpPanel;

/// What a pop-up control keeps while it exists: its item on screen and the panel it last
/// opened. Pressing the control toggles its menu.
class PopUpAnchor : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QQuickItem *view READ view WRITE setView NOTIFY viewChanged)
    Q_PROPERTY(bool menuOpen READ menuOpen NOTIFY menuOpenChanged)

public:
    explicit PopUpAnchor(QObject *parent = nullptr);

    QQuickItem *view() const { return m_view; }
    void setView(QQuickItem *view);
    bool menuOpen() const;

    /// Closes this control's open menu, else opens one for the model (which it then owns).
    void toggle(PopUpMenuModel *model);

    /// The press of a choice control from QML: `choices` are objects {value, title, section,
    /// disabled, divider}, `actions` objects {title, identifier, perform}, `note` a text or undefined,
    /// and `choose` the function the chosen value goes to.
    Q_INVOKABLE void toggleChoices(const QString &name, const QVariantList &choices, const QVariant &selection,
                                   const QJSValue &actions, const QVariant &note, const QJSValue &choose);
    /// The press of a command menu from QML (an ellipsis button, a row's context menu): `commands`
    /// are objects {title, identifier, enabled, danger, divider, perform}, shown in order; an
    /// absent `enabled` means enabled. Nothing opens for an empty list.
    Q_INVOKABLE void toggleCommands(const QString &name, const QJSValue &commands);
    /// The title a choice control shows for its selection.
    Q_INVOKABLE static QString selectedTitle(const QVariantList &choices, const QVariant &selection);

    static QList<PopUpChoice> choicesFrom(const QVariantList &entries);

Q_SIGNALS:
    void viewChanged();
    void menuOpenChanged();

private:
    QPointer<QQuickItem> m_view;
    QPointer<PopUpPanel> m_panel;
};

} // namespace ostrane
