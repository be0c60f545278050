#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace ostrane {

/// The wording of the root view's notices: the service-notice bar, the update bar, the blocking
/// update card and the start-up screen. Stateless; one instance per QML engine.
class RootWords : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString serviceNotice MEMBER serviceNotice CONSTANT)
    Q_PROPERTY(QString updateReady MEMBER updateReady CONSTANT)
    Q_PROPERTY(QString update MEMBER update CONSTANT)
    Q_PROPERTY(QString later MEMBER later CONSTANT)
    Q_PROPERTY(QString blockTitle MEMBER blockTitle CONSTANT)
    Q_PROPERTY(QString blockMessage MEMBER blockMessage CONSTANT)
    Q_PROPERTY(QString restoring MEMBER restoring CONSTANT)
    Q_PROPERTY(QString cancel MEMBER cancel CONSTANT)

public:
    using QObject::QObject;

    const QString serviceNotice = QStringLiteral("Service notice");
    const QString updateReady = QStringLiteral("An update to Ostrane is ready.");
    const QString update = QStringLiteral("Update");
    const QString later = QStringLiteral("Later");
    const QString blockTitle = QStringLiteral("Update Ostrane to keep using it");
    const QString blockMessage =
        QStringLiteral("This version no longer works. Until you update, it can't make or take calls.");
    const QString restoring = QStringLiteral("Restoring your session");
    const QString cancel = QStringLiteral("Cancel");
};

} // namespace ostrane
