#pragma once

#include <QList>
#include <QPointF>
#include <QQuickItem>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

#include <limits>

namespace ostrane {

/// Lays its shown children out in rows, left to right, each at its own implicit size (one
/// without an implicit size, such as a Repeater, takes no place): a child that
/// would pass the right edge starts a new row (one wider than the whole width stands alone and
/// is not shrunk), and each row is centred vertically on its tallest child. Words of a line,
/// keyword buttons and filter chips flow with it. Main thread.
class WordFlow : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    /// Between two children of a row.
    Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)
    /// Between two rows.
    Q_PROPERTY(qreal lineSpacing READ lineSpacing WRITE setLineSpacing NOTIFY lineSpacingChanged)
    /// The width of the widest row at the present width: what the flow needs of what it is given.
    Q_PROPERTY(qreal contentWidth READ contentWidth NOTIFY contentWidthChanged)

public:
    /// Where each child goes, and the size of them all.
    struct Arrangement {
        QList<QPointF> points;
        QSizeF size;
    };

    /// The rows of children of `sizes` within `maxWidth` (unlimited by default).
    static Arrangement arrange(const QList<QSizeF> &sizes, qreal spacing, qreal lineSpacing,
                               qreal maxWidth = std::numeric_limits<qreal>::infinity());

    explicit WordFlow(QQuickItem *parent = nullptr);

    qreal spacing() const { return m_spacing; }
    void setSpacing(qreal spacing);
    qreal lineSpacing() const { return m_lineSpacing; }
    void setLineSpacing(qreal spacing);
    qreal contentWidth() const { return m_contentWidth; }

Q_SIGNALS:
    void spacingChanged();
    void lineSpacingChanged();
    void contentWidthChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void updatePolish() override;

private:
    void watch(QQuickItem *child);
    QList<QQuickItem *> shownChildren() const;

    qreal m_spacing = 0;
    qreal m_lineSpacing = 0;
    qreal m_contentWidth = 0;
};

} // namespace ostrane
