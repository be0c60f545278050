#include "ui/style/TypeScale.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QScreen>

Q_LOGGING_CATEGORY(lcTypeScale, "ostrane.ui.typescale")

namespace ostrane {

namespace {

constexpr qreal symbolScale = 1.2;

/// Device-independent pixels per point of QFont's point size on this desktop.
qreal pixelsPerPoint()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const qreal dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    return (dpi > 0 ? dpi : 96.0) / 72.0;
}

QFont sized(const QString &family, qreal points, int weight)
{
    QFont font(family);
    font.setPointSizeF(points / pixelsPerPoint());
    font.setWeight(QFont::Weight(weight));
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

} // namespace

TypeScale::TypeScale(QObject *parent)
    : QObject(parent)
{
    loadFonts();
}

void TypeScale::loadFonts()
{
    static const bool loaded = [] {
        // The text faces are the desktop's own (fontconfig lists them): nothing to add or scan.
        for (const QString &family : {textFamily(), digitsFamily()}) {
            if (!QFontDatabase::hasFamily(family))
                qCWarning(lcTypeScale) << "font missing, the desktop's default stands in:" << family;
        }
        // The icon font's file is added once the desktop's fonts are listed, so that it is the
        // face of its family: the desktop may list the family again in a compressed web format
        // (WOFF2), which FreeType unpacks whole each time it opens it.
        const QString symbols =
            QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf");
        if (QFontDatabase::addApplicationFont(symbols) < 0)
            qCWarning(lcTypeScale) << "font missing, the desktop's default stands in:" << symbols;
        return true;
    }();
    Q_UNUSED(loaded)
}

QString TypeScale::textFamily()
{
    return QStringLiteral("Inter");
}
QString TypeScale::digitsFamily()
{
    return QStringLiteral("DejaVu Sans");
}
QString TypeScale::symbolFamily()
{
    return QStringLiteral("Material Icons");
}

QFont TypeScale::displayFont()
{
    return system(28, QFont::DemiBold);
}
QFont TypeScale::pageTitleFont()
{
    return system(22, QFont::DemiBold);
}
QFont TypeScale::headlineFont()
{
    return system(15, QFont::DemiBold);
}
QFont TypeScale::bodyStrongFont()
{
    return system(13.5, QFont::DemiBold);
}
QFont TypeScale::bodyFont()
{
    return system(13.5, QFont::Normal);
}
QFont TypeScale::controlFont()
{
    return system(13, QFont::Medium);
}
QFont TypeScale::detailFont()
{
    return system(12.5, QFont::Normal);
}
QFont TypeScale::sectionFont()
{
    return system(12, QFont::DemiBold);
}
QFont TypeScale::captionFont()
{
    return system(11.5, QFont::Normal);
}

QFont TypeScale::system(qreal pts, int weight)
{
    return sized(textFamily(), pts, weight);
}

QFont TypeScale::weighted(const QFont &font, int weight)
{
    QFont result = font;
    result.setWeight(QFont::Weight(weight));
    return result;
}

QFont TypeScale::tracked(const QFont &font, qreal tracking)
{
    QFont result = font;
    result.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    return result;
}

QFont TypeScale::monospacedDigits(const QFont &font)
{
    QFont result = font;
    result.setFamily(digitsFamily());
    return result;
}

QFont TypeScale::symbol(qreal pts)
{
    return sized(symbolFamily(), pts * symbolScale, QFont::Normal);
}

qreal TypeScale::points(const QFont &font)
{
    const qreal pts = font.pointSizeF() * pixelsPerPoint();
    return font.family() == symbolFamily() ? pts / symbolScale : pts;
}

} // namespace ostrane
