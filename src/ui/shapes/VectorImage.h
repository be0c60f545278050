#pragma once

#include <QQuickPaintedItem>
#include <QSvgRenderer>
#include <QUrl>
#include <QtQmlIntegration>

#include <memory>

namespace ostrane {

/// A vector picture from the application's resources, drawn at the item's size with its
/// proportions kept. Painting it directly keeps the picture out of the image cache, whose
/// textures outlive the window that drew them. Each picture is read once per process and
/// shared by every item that draws it.
class VectorImage : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)

public:
    explicit VectorImage(QQuickItem *parent = nullptr);

    QUrl source() const { return m_source; }
    void setSource(const QUrl &source);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void sourceChanged();

private:
    QUrl m_source;
    std::shared_ptr<QSvgRenderer> m_renderer;
};

} // namespace ostrane
