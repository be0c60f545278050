#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace ostrane {

/// The one table from the symbol names the screens use (as "phone.fill", "chevron.down") to
/// glyphs of the packaged Material icon font. A name missing from the table draws nothing and
/// is logged once. Stateless.
class Symbols : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit Symbols(QObject *parent = nullptr);

    /// The text to draw in TypeScale::symbol's face; empty for an unknown name.
    Q_INVOKABLE static QString glyph(const QString &name);

    static std::optional<char16_t> codepoint(const QString &name);
    static QStringList names();
};

} // namespace ostrane
