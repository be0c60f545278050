#pragma once

#include <QFont>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace ostrane {

/// The kit's named fonts and the few rules that derive others from them. Sizes are in points,
/// one point being one device-independent pixel as on the screens the sizes were chosen for.
/// The text face is Inter; digits that must not shift use a face with equal-width digits; symbols
/// come from the packaged Material icon font (see Symbols). Stateless.
class TypeScale : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(QFont displayFont READ displayFont CONSTANT)
    Q_PROPERTY(QFont pageTitleFont READ pageTitleFont CONSTANT)
    Q_PROPERTY(QFont headlineFont READ headlineFont CONSTANT)
    Q_PROPERTY(QFont bodyStrongFont READ bodyStrongFont CONSTANT)
    Q_PROPERTY(QFont bodyFont READ bodyFont CONSTANT)
    Q_PROPERTY(QFont controlFont READ controlFont CONSTANT)
    Q_PROPERTY(QFont detailFont READ detailFont CONSTANT)
    Q_PROPERTY(QFont sectionFont READ sectionFont CONSTANT)
    Q_PROPERTY(QFont captionFont READ captionFont CONSTANT)

public:
    explicit TypeScale(QObject *parent = nullptr);

    /// Checks the desktop has the text faces and adds the icon face, once per process.
    static void loadFonts();

    static QFont displayFont();
    static QFont pageTitleFont();
    static QFont headlineFont();
    static QFont bodyStrongFont();
    static QFont bodyFont();
    static QFont controlFont();
    static QFont detailFont();
    static QFont sectionFont();
    static QFont captionFont();

    /// The text face at a size in points and a weight (QFont::Weight values, as QML's Font.*).
    Q_INVOKABLE static QFont system(qreal pts, int weight = QFont::Normal);
    /// The same font at another weight.
    Q_INVOKABLE static QFont weighted(const QFont &font, int weight);
    /// The same font with letter tracking in points (negative: tighter).
    Q_INVOKABLE static QFont tracked(const QFont &font, qreal tracking);
    /// The same size and weight in a face whose digits all have one width.
    Q_INVOKABLE static QFont monospacedDigits(const QFont &font);
    /// The symbol face for a symbol drawn at `pts` points; the icon font's glyphs sit smaller in
    /// their em square than text symbols, so the face is scaled up to match.
    Q_INVOKABLE static QFont symbol(qreal pts);

    /// The size in points that a font of this scale was made with.
    static qreal points(const QFont &font);

    static QString textFamily();
    static QString digitsFamily();
    static QString symbolFamily();
};

} // namespace ostrane
