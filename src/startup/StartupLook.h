#pragma once

#include "startup/StartupLayout.h"

#include <QColor>
#include <QQuickItem>

namespace ostrane {

class SpinnerSpokes;
class StartupLogo;

/// The start-up screen's drawing: the launch colour over the whole item, the logo and a small
/// spinner below it (StartupLayout's rule), with no text and no controls. The spinner turns
/// while the screen shows. Main thread.
class StartupLook : public QQuickItem
{
    Q_OBJECT

public:
    explicit StartupLook(QQuickItem *parent = nullptr);

    static constexpr QColor launchBlue{0x1F, 0x5F, 0xD0};

    StartupLogo *logo() const { return m_logo; }
    SpinnerSpokes *spinner() const { return m_spinner; }

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    QSGNode *updatePaintNode(QSGNode *node, UpdatePaintNodeData *data) override;

private:
    void place();

    StartupLayout m_layout;
    StartupLogo *m_logo;
    SpinnerSpokes *m_spinner;
};

} // namespace ostrane
