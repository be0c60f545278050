/*
 * Turns call entries into a list of maps that QML can read; no entries give an empty list.
 */
#include "people/list/RowCall.h"

#include <QVariantMap>

namespace ostrane {

QVariantList RowCall::toVariant(const QList<RowCall> &calls)
{
    QVariantList list;
    for (const RowCall &call : calls)
        list << QVariantMap{{QStringLiteral("title"), call.title}, {QStringLiteral("number"), call.number}};
    return list;
}

} // namespace ostrane
