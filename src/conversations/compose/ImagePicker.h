#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

class QFileDialog;

namespace ostrane {

/// The desktop's file-open panel for images of a text (JPEG, PNG and GIF, several at once),
/// shown without blocking; `picked` carries the confirmed files. The desktop's file chooser
/// portal draws the panel when one runs; without one, Qt's own dialog does, which needs a
/// widgets application (the app's; elsewhere nothing opens). Main thread.
class ImagePicker : public QObject
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit ImagePicker(QObject *parent = nullptr);
    ~ImagePicker() override;

    /// The bus name of the portal to ask (a stand-in's in tests).
    void setPortalService(const QString &service) { m_portalService = service; }

    /// Opens the panel; nothing while one is already open.
    Q_INVOKABLE void open();

Q_SIGNALS:
    void picked(const QList<QUrl> &files);

private:
    QCoro::Task<> ask();
    void openDialog();

    QString m_portalService;
    bool m_asking = false;
    QPointer<QFileDialog> m_dialog;
};

} // namespace ostrane
