/*
 * Turns JavaScript descriptions of choices or commands into menu rows and opens or closes a panel
 * for them. toggleChoices and toggleCommands both build a model and end in toggle, which either
 * passes it to PopUpPanel::show or deletes it. The rows hold copies of the QML functions, which
 * run later, when the model performs a row.
 */
#include "ui/popup/PopUpAnchor.h"

#include "ui/popup/ChoiceMenu.h"
#include "ui/popup/PopUpMenuModel.h"
#include "ui/popup/PopUpPanel.h"

#include <QJSEngine>
#include <QPointer>

namespace ostrane {

namespace {

/// Calls a QML function; the callable is copied so the row keeps it alive.
std::function<void()> caller(QJSValue function, QJSValueList arguments = {})
{
    // A missing or non-function property gives an empty std::function. The menu model tests for
    // that before calling, so choosing such a row just closes the menu.
    if (!function.isCallable())
        return {};
    return [function = std::move(function), arguments = std::move(arguments)] { function.call(arguments); };
}

} // namespace

PopUpAnchor::PopUpAnchor(QObject *parent)
    : QObject(parent)
{
}

void PopUpAnchor::setView(QQuickItem *view)
{
    if (m_view == view)
        return;
    m_view = view;
    Q_EMIT viewChanged();
}

bool PopUpAnchor::menuOpen() const
{
    // m_panel is a QPointer, so a panel that has been destroyed counts as closed.
    return m_panel && m_panel->isOpen();
}

void PopUpAnchor::toggle(PopUpMenuModel *model)
{
    // The caller builds the model before knowing whether this press opens or closes, so each path
    // that shows nothing has to delete it. menuOpenChanged is not emitted here but follows from
    // the panel's closed signal, connected at opening.
    if (m_panel && m_panel->isOpen()) {
        m_panel->close();
        delete model;
        return;
    }
    if (!m_view) {
        delete model;
        return;
    }
    m_panel = PopUpPanel::show(model, m_view);
    if (m_panel)
        connect(m_panel, &PopUpPanel::closed, this, &PopUpAnchor::menuOpenChanged);
    Q_EMIT menuOpenChanged();
}

QList<PopUpChoice> PopUpAnchor::choicesFrom(const QVariantList &entries)
{
    QList<PopUpChoice> choices;
    for (const QVariant &entry : entries)
        choices << PopUpChoice::fromVariant(entry);
    return choices;
}

QString PopUpAnchor::selectedTitle(const QVariantList &choices, const QVariant &selection)
{
    return PopUpChoice::selectedTitle(choicesFrom(choices), selection);
}

void PopUpAnchor::toggleChoices(const QString &name, const QVariantList &choices, const QVariant &selection,
                                const QJSValue &actions, const QVariant &note, const QJSValue &choose)
{
    QList<PopUpAction> commands;
    // Anything but an array, such as undefined, counts as no actions.
    const int count = actions.isArray() ? actions.property(QStringLiteral("length")).toInt() : 0;
    for (int i = 0; i < count; ++i) {
        const QJSValue action = actions.property(quint32(i));
        commands.append({action.property(QStringLiteral("title")).toString(),
                         action.property(QStringLiteral("identifier")).toString(),
                         caller(action.property(QStringLiteral("perform")))});
    }
    // The engine is needed to convert the chosen value for JavaScript. It is held weakly, so a
    // choice made after it is gone does nothing.
    QPointer<QJSEngine> engine = qjsEngine(this);
    auto rows = ChoiceMenu::rows(choicesFrom(choices), selection, commands, [choose, engine](const QVariant &value) {
        if (choose.isCallable() && engine)
            choose.call({engine->toScriptValue(value)});
    });
    std::optional<QString> text;
    // An undefined or null note has to stay nullopt, because an empty string would make the
    // model's hasNote true.
    if (note.isValid() && !note.isNull())
        text = note.toString();
    toggle(new PopUpMenuModel(name, std::move(rows), text));
}

void PopUpAnchor::toggleCommands(const QString &name, const QJSValue &commands)
{
    QList<PopUpMenuModel::Row> rows;
    const int count = commands.isArray() ? commands.property(QStringLiteral("length")).toInt() : 0;
    for (int i = 0; i < count; ++i) {
        const QJSValue command = commands.property(quint32(i));
        const QJSValue enabled = command.property(QStringLiteral("enabled"));
        PopUpMenuModel::Row row;
        row.id = i;
        row.title = command.property(QStringLiteral("title")).toString();
        // The type is checked first because toString on an undefined property would give the text
        // "undefined".
        if (const QJSValue identifier = command.property(QStringLiteral("identifier")); identifier.isString())
            row.identifier = identifier.toString();
        // undefined converts to false, so without the first test a command that leaves out
        // `enabled` would be disabled.
        row.disabled = !enabled.isUndefined() && !enabled.toBool();
        row.divider = command.property(QStringLiteral("divider")).toBool();
        row.danger = command.property(QStringLiteral("danger")).toBool();
        row.perform = caller(command.property(QStringLiteral("perform")));
        rows << row;
    }
    // While a menu is open, an empty list still goes on to toggle, so that the press closes it.
    if (rows.isEmpty() && !menuOpen())
        return;
    toggle(new PopUpMenuModel(name, std::move(rows), std::nullopt));
}

} // namespace ostrane
