/*
 * Loads one picture through the store and paints it. A new store or media id, or the end of QML
 * setup, calls fetch, whose guards let it run only when there is something left to load. The fetch
 * number decides whether an arriving result still counts, while m_failed and m_loading hold back
 * further loads.
 */
#include "conversations/thread/AttachmentImage.h"

#include "messaging/images/MessageImages.h"

#include <QPainter>
#include <QPainterPath>

#include <QCoro/QCoroTask>

#include <algorithm>

namespace ostrane {

AttachmentImage::AttachmentImage(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setImplicitSize(80, 60);
    setAntialiasing(true);
}

AttachmentImage::~AttachmentImage() = default;

void AttachmentImage::setStore(MessagingStore *store)
{
    if (m_store == store)
        return;
    m_store = store;
    Q_EMIT storeChanged();
    if (isComponentComplete())
        fetch();
}

void AttachmentImage::setMediaId(const QString &mediaId)
{
    if (m_mediaId == mediaId)
        return;
    m_mediaId = mediaId;
    m_image = {};
    // Clearing both flags lets the new picture load at once, and the raised number makes an answer
    // for the old one go unused.
    m_failed = false;
    m_loading = false;
    ++m_fetch;
    Q_EMIT mediaIdChanged();
    Q_EMIT imageChanged();
    if (isComponentComplete())
        fetch();
}

void AttachmentImage::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    fetch();
}

QSizeF AttachmentImage::shownSize(const QSize &pixels)
{
    if (pixels.isEmpty())
        return {80, 60};
    // The bounds never exceed the picture's own pixels, so small ones are not enlarged: 100 by 50
    // stays, 1120 by 560 becomes 280 by 140.
    return QSizeF(pixels).scaled(
        QSizeF(std::min<qreal>(kMaxSide, pixels.width()), std::min<qreal>(kMaxSide, pixels.height())),
        Qt::KeepAspectRatio);
}

void AttachmentImage::fetch()
{
    if (!m_store || m_mediaId.isEmpty() || !m_image.isNull() || m_failed || m_loading)
        return;
    m_loading = true;
    const quint64 fetch = ++m_fetch;
    QCoro::connect(
        [](QCoro::Task<QByteArray> load) -> QCoro::Task<std::optional<QByteArray>> {
            try {
                co_return co_await std::move(load);
            } catch (...) {
                // A failed load becomes an empty optional, so the callback still runs and can
                // clear m_loading.
                co_return std::nullopt;
            }
        }(m_store->loadMedia(m_mediaId)),
        this,
        [this, fetch](const std::optional<QByteArray> &bytes) {
            if (fetch != m_fetch)
                return;
            m_loading = false;
            m_image = bytes ? MessageImages::decode(*bytes) : QImage();
            m_failed = m_image.isNull();
            // A null image has an empty size, so a failed picture takes 80 by 60.
            const QSizeF size = shownSize(m_image.size());
            setImplicitSize(size.width(), size.height());
            Q_EMIT imageChanged();
            update();
        });
}

void AttachmentImage::paint(QPainter *painter)
{
    if (m_image.isNull())
        return;
    const QRectF box = boundingRect();
    QPainterPath clip;
    clip.addRoundedRect(box, 12, 12);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setClipPath(clip);
    painter->drawImage(box, m_image);
}

} // namespace ostrane
