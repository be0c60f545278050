#pragma once

#include <QBasicTimer>
#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace ostrane {

/// The spinner's drawing: twelve spokes around a centre, `size` points across, the light running
/// round them once a second while `running` and visible. A Qt Quick item of its own, so that the
/// start-up screen draws it before any QML is read; the controls' spinner (Spinner) wraps it.
/// Main thread.
class SpinnerSpokes : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal size READ size WRITE setSize NOTIFY sizeChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)

public:
    explicit SpinnerSpokes(QQuickItem *parent = nullptr);

    static constexpr int spokes = 12;

    qreal size() const { return m_size; }
    void setSize(qreal size);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    bool running() const { return m_running; }
    void setRunning(bool running);
    /// The spoke that is lit; the spokes behind it fade out.
    int step() const { return m_step; }
    /// Whether the light runs round now.
    bool turning() const { return m_turn.isActive(); }

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void sizeChanged();
    void colorChanged();
    void runningChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void timerEvent(QTimerEvent *event) override;

private:
    /// Turns while running and shown, stands still otherwise.
    void followState();

    qreal m_size = 16;
    QColor m_color = Qt::white;
    bool m_running = true;
    int m_step = 0;
    QBasicTimer m_turn;
};

} // namespace ostrane
