#pragma once

#include "ui/style/Theme.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace ostrane {

/// The look of a filter chip (Chip) and of an underlined tab (Tab) in their states. Stateless.
class ChipStyle : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit ChipStyle(QObject *parent = nullptr);

    /// Selected chips and tabs use the control font at semibold, the others at regular.
    Q_INVOKABLE static int fontWeight(bool selected);
    Q_INVOKABLE static ostrane::Theme::Entry chipText(bool selected);
    Q_INVOKABLE static ostrane::Theme::Entry chipFill(bool selected);
    /// Tabs have no fill and no wash: only the title colour and the underline change.
    Q_INVOKABLE static ostrane::Theme::Entry tabText(bool selected, bool pressed, bool hovering);
    Q_INVOKABLE static ostrane::Theme::Entry tabUnderline(bool selected);
    /// What a tab reads to accessibility: the title, or "title, count" when a count is shown.
    Q_INVOKABLE static QString tabAccessibleName(const QString &title, const QString &count);
};

} // namespace ostrane
