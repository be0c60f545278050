#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QFileDialog;

namespace ostrane {

/// The desktop's file-open panel for images of a text (JPEG, PNG and GIF, several at once),
/// shown without blocking; `picked` carries the confirmed files. Needs a widgets application
/// (the app's); elsewhere `open` does nothing. Main thread.
class ImagePicker : public QObject
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit ImagePicker(QObject *parent = nullptr);
    ~ImagePicker() override;

    Q_INVOKABLE void open();

Q_SIGNALS:
    void picked(const QList<QUrl> &files);

private:
    QPointer<QFileDialog> m_dialog;
};

} // namespace ostrane
