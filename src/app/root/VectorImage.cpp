/*
 * Paints a packaged vector picture, centred in the item and undistorted. setSource() loads it into
 * the renderer and asks for a repaint, and paint() draws what the renderer holds, or nothing when
 * that is not valid.
 */
#include "app/root/VectorImage.h"

#include <QLoggingCategory>
#include <QPainter>

Q_LOGGING_CATEGORY(lcVectorImage, "ostrane.app.vectorimage")

namespace ostrane {

VectorImage::VectorImage(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    // Scale and position are worked out from the item's size in paint(), so a resize needs a
    // repaint.
    connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
    connect(this, &QQuickItem::heightChanged, this, [this] { update(); });
}

void VectorImage::setSource(const QUrl &source)
{
    if (source == m_source)
        return;
    m_source = source;
    // Only pictures packaged with the application: a resource URL maps onto ":/path".
    const QString path = source.scheme() == u"qrc" ? u':' + source.path() : QString();
    if (path.isEmpty() || !m_renderer.load(path))
        qCWarning(lcVectorImage) << "no vector picture at" << source;
    update();
    Q_EMIT sourceChanged();
}

void VectorImage::paint(QPainter *painter)
{
    if (!m_renderer.isValid())
        return;
    QSizeF picture = m_renderer.defaultSize();
    // A 20 by 10 picture in a 100 by 100 item becomes 100 by 50 and starts at y = (100 - 50) / 2 =
    // 25.
    picture.scale(width(), height(), Qt::KeepAspectRatio);
    const QRectF target((width() - picture.width()) / 2, (height() - picture.height()) / 2, picture.width(),
                        picture.height());
    m_renderer.render(painter, target);
}

} // namespace ostrane
