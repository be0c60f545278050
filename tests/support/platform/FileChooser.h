#pragma once

#include "platform/files/FileChooserPortal.h"

#include <QDBusContext>
#include <QDBusObjectPath>
#include <QObject>
#include <QVariantMap>

#include <optional>

namespace ostrane::test {

/// A stand-in file chooser portal on the test run's private session bus, under a name of its
/// own (`service()`). OpenFile records what it was asked, then answers on the caller's request
/// object with `uris` (the person chose them) or, when `uris` is none, as a cancelled panel.
class FileChooser : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.FileChooser")

public:
    struct Asked {
        QString parentWindow;
        QString title;
        bool multiple = false;
        QList<FileFilter> filters;
        QString token;
    };

    FileChooser();
    ~FileChooser() override;

    QString service() const { return m_service; }
    bool registered() const { return m_registered; }
    const QList<Asked> &asked() const { return m_asked; }

    std::optional<QStringList> uris;

public Q_SLOTS:
    QDBusObjectPath OpenFile(const QString &parentWindow, const QString &title, const QVariantMap &options);

Q_SIGNALS:
    void opened();

private:
    QString m_service;
    bool m_registered = false;
    QList<Asked> m_asked;
};

} // namespace ostrane::test
