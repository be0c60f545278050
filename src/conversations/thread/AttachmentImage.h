#pragma once

#include "messaging/store/MessagingStore.h"

#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace ostrane {

/// One image attachment of a text: fetched once through the store as soon as it has a store (the
/// timeline hands it one once its row is within view), decoded under the allocation limit,
/// and drawn within 280 by 280 points with its proportions and rounded corners. A failed fetch
/// or bytes that are no image leave `failed` set; nothing is retried. Main thread.
class AttachmentImage : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ostrane::MessagingStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(QString mediaId READ mediaId WRITE setMediaId NOTIFY mediaIdChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY imageChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY imageChanged)

public:
    /// The largest side a picture is shown at, in points.
    static constexpr qreal kMaxSide = 280;

    explicit AttachmentImage(QQuickItem *parent = nullptr);
    ~AttachmentImage() override;

    MessagingStore *store() const { return m_store; }
    void setStore(MessagingStore *store);
    QString mediaId() const { return m_mediaId; }
    void setMediaId(const QString &mediaId);
    bool ready() const { return !m_image.isNull(); }
    bool failed() const { return m_failed; }

    /// The size a picture is shown at: within kMaxSide on both sides, proportions kept.
    static QSizeF shownSize(const QSize &pixels);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void storeChanged();
    void mediaIdChanged();
    void imageChanged();

protected:
    void componentComplete() override;

private:
    void fetch();

    QPointer<MessagingStore> m_store;
    QString m_mediaId;
    QImage m_image;
    bool m_failed = false;
    /// A fetch is on its way: the item leaving and re-entering the view asks for no second one.
    bool m_loading = false;
    quint64 m_fetch = 0;
};

} // namespace ostrane
