#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

namespace ostrane {

/// One entry of a Contacts list row's context menu: its title and the number it calls. A value.
struct RowCall {
    QString title;
    QString number;
    bool operator==(const RowCall &) const = default;

    /// The entries as the row's view reads them: objects {title, number}, in order.
    static QVariantList toVariant(const QList<RowCall> &calls);
};

} // namespace ostrane
