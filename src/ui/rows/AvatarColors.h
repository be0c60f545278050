#pragma once

#include "ui/style/Theme.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace ostrane {

/// What an initials avatar shows for a name: its text and its pair of colours, drawn from a
/// hash of the name's UTF-8 bytes, so a name gets the same colours in every window and run.
/// Stateless.
class AvatarColors : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    struct Pair {
        Theme::Adaptive background;
        Theme::Adaptive foreground;
    };

    explicit AvatarColors(QObject *parent = nullptr);

    /// Row 0 to 4 of the colour table for a name.
    static int index(const QString &name);
    static Pair colors(const QString &name);
    /// Upper-cased first characters of the first and last words; empty without words.
    static QString initials(const QString &name);

    /// The initials when the name begins with an ASCII letter, else "#".
    Q_INVOKABLE static QString text(const QString &name);
    Q_INVOKABLE static QColor background(const QString &name, bool dark);
    Q_INVOKABLE static QColor foreground(const QString &name, bool dark);
};

} // namespace ostrane
