#include "ui/shapes/VectorImage.h"

#include <QHash>
#include <QLoggingCategory>
#include <QPainter>

Q_LOGGING_CATEGORY(lcVectorImage, "ostrane.app.vectorimage")

namespace ostrane {

namespace {

/// The picture at a resource path, read on first use and kept for the run; none when the
/// path holds no readable picture. Main thread.
std::shared_ptr<QSvgRenderer> sharedPicture(const QString &path)
{
    static QHash<QString, std::shared_ptr<QSvgRenderer>> pictures;
    const auto found = pictures.constFind(path);
    if (found != pictures.constEnd())
        return *found;
    auto renderer = std::make_shared<QSvgRenderer>();
    if (!renderer->load(path))
        renderer.reset();
    pictures.insert(path, renderer);
    return renderer;
}

} // namespace

VectorImage::VectorImage(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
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
    m_renderer = path.isEmpty() ? nullptr : sharedPicture(path);
    if (!m_renderer)
        qCWarning(lcVectorImage) << "no vector picture at" << source;
    update();
    Q_EMIT sourceChanged();
}

void VectorImage::paint(QPainter *painter)
{
    if (!m_renderer || !m_renderer->isValid())
        return;
    QSizeF picture = m_renderer->defaultSize();
    picture.scale(width(), height(), Qt::KeepAspectRatio);
    const QRectF target((width() - picture.width()) / 2, (height() - picture.height()) / 2, picture.width(),
                        picture.height());
    m_renderer->render(painter, target);
}

} // namespace ostrane
