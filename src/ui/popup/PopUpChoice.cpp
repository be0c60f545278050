/*
 * Reads choices from QML objects and finds the one that matches a selection. A value may arrive as
 * a plain variant or wrapped in a QJSValue, so both sides are unwrapped by plain before they are
 * compared.
 */
#include "ui/popup/PopUpChoice.h"

#include <QJSValue>
#include <QVariantMap>

namespace ostrane {

namespace {

QVariant plain(const QVariant &value)
{
    return value.metaType() == QMetaType::fromType<QJSValue>() ? value.value<QJSValue>().toVariant() : value;
}

} // namespace

PopUpChoice PopUpChoice::fromVariant(const QVariant &entry)
{
    // An entry that is not an object gives an empty map, and so a choice with default fields.
    const QVariantMap map = plain(entry).toMap();
    PopUpChoice choice;
    choice.value = plain(map.value(QStringLiteral("value")));
    choice.title = map.value(QStringLiteral("title")).toString();
    const QVariant section = map.value(QStringLiteral("section"));
    // An absent section stays nullopt, since the menu model would treat even an empty string as a
    // heading.
    if (section.isValid() && !section.isNull())
        choice.section = section.toString();
    choice.disabled = map.value(QStringLiteral("disabled")).toBool();
    choice.divider = map.value(QStringLiteral("divider")).toBool();
    return choice;
}

bool PopUpChoice::matches(const QVariant &value, const QVariant &selection)
{
    // Without this, an absent selection would equal a choice whose own value is absent.
    if (!selection.isValid() || selection.isNull())
        return false;
    return plain(value) == plain(selection);
}

QString PopUpChoice::selectedTitle(const QList<PopUpChoice> &choices, const QVariant &selection)
{
    for (const PopUpChoice &choice : choices) {
        if (matches(choice.value, selection))
            return choice.title;
    }
    return {};
}

} // namespace ostrane
