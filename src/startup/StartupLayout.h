#pragma once

#include <QObject>
#include <QPointF>
#include <QtQml/qqmlregistration.h>

namespace ostrane {

/// Geometry of the start-up screen for the space it gets: the logo's side is 60 % of the
/// smaller dimension, at most 240 points, centred; the progress indicator sits 28 points below
/// the logo's bottom edge. Made by MacStartupView, main thread.
class StartupLayout : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal width READ width WRITE setWidth NOTIFY geometryChanged)
    Q_PROPERTY(qreal height READ height WRITE setHeight NOTIFY geometryChanged)
    Q_PROPERTY(qreal logoSide READ logoSide NOTIFY geometryChanged)
    Q_PROPERTY(QPointF logoCentre READ logoCentre NOTIFY geometryChanged)
    Q_PROPERTY(QPointF progressCentre READ progressCentre NOTIFY geometryChanged)

public:
    using QObject::QObject;

    static constexpr qreal maximumLogoSide = 240;
    static constexpr qreal progressGap = 28;

    qreal width() const { return m_width; }
    qreal height() const { return m_height; }
    void setWidth(qreal width);
    void setHeight(qreal height);

    qreal logoSide() const;
    QPointF logoCentre() const { return {m_width / 2, m_height / 2}; }
    QPointF progressCentre() const { return {m_width / 2, m_height / 2 + logoSide() / 2 + progressGap}; }

Q_SIGNALS:
    void geometryChanged();

private:
    qreal m_width = 0;
    qreal m_height = 0;
};

} // namespace ostrane
