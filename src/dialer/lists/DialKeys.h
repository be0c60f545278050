#pragma once

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace ostrane {

/// The twelve keys of the dial keypad, three to a row, with the letters under each.
class DialKeys : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QStringList keys READ keys CONSTANT)

public:
    using QObject::QObject;

    static QStringList keys();
    /// "ABC" for "2" … "WXYZ" for "9", "+" for "0", empty for the others.
    Q_INVOKABLE static QString letters(const QString &key);
};

} // namespace ostrane
