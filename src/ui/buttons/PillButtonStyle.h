#pragma once

#include "ui/style/Theme.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace ostrane {

/// The look of the kit's text buttons (PillButton) and round icon buttons (RoundIconButton) in
/// each of the six kinds. Stateless.
class PillButtonStyle : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    enum Kind { Primary, Secondary, Positive, Danger, DangerSoft, Soft };
    Q_ENUM(Kind)

    /// What a kind draws with; fills carry their opacity (only Soft is translucent).
    struct Look {
        Theme::Entry label;
        Theme::Entry fill;
        Theme::Entry roundFill;
        qreal fillOpacity;
        Theme::Entry tint;
        bool capsule; // else a rounded rectangle of radius 8
        bool border; // a 1-point Border stroke
        int weight; // of the control font
    };
    static Look look(Kind kind);

    explicit PillButtonStyle(QObject *parent = nullptr);

    Q_INVOKABLE static ostrane::Theme::Entry label(ostrane::PillButtonStyle::Kind kind) { return look(kind).label; }
    Q_INVOKABLE static ostrane::Theme::Entry fill(ostrane::PillButtonStyle::Kind kind) { return look(kind).fill; }
    Q_INVOKABLE static ostrane::Theme::Entry roundFill(ostrane::PillButtonStyle::Kind kind)
    {
        return look(kind).roundFill;
    }
    Q_INVOKABLE static qreal fillOpacity(ostrane::PillButtonStyle::Kind kind) { return look(kind).fillOpacity; }
    Q_INVOKABLE static ostrane::Theme::Entry tint(ostrane::PillButtonStyle::Kind kind) { return look(kind).tint; }
    Q_INVOKABLE static bool bordered(ostrane::PillButtonStyle::Kind kind) { return look(kind).border; }
    Q_INVOKABLE static int fontWeight(ostrane::PillButtonStyle::Kind kind) { return look(kind).weight; }
    /// Corner radius of a text button of this height: a capsule or 8.
    Q_INVOKABLE static qreal radius(ostrane::PillButtonStyle::Kind kind, qreal height);
    Q_INVOKABLE static qreal horizontalPadding(bool compact) { return compact ? 11 : 14; }
    Q_INVOKABLE static qreal minimumHeight(bool compact) { return compact ? 28 : 32; }
    /// Round icon buttons draw their symbol at this share of their diameter.
    Q_INVOKABLE static qreal symbolSize(qreal diameter) { return 0.42 * diameter; }
};

} // namespace ostrane
