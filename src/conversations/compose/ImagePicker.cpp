/*
 * Asks the desktop's portal for image files and falls back to a Qt dialog only when the portal
 * reports itself unavailable. open() starts the ask() coroutine, and both routes end in picked,
 * which goes out only with a non-empty list. m_asking covers the wait for the portal and m_dialog
 * the fallback, so together they admit one panel at a time.
 */
#include "conversations/compose/ImagePicker.h"

#include "foundation/core/Detach.h"
#include "platform/files/FileChooserPortal.h"

#include <QApplication>
#include <QFileDialog>

namespace ostrane {

namespace {

const QString kTitle = u"Attach an image"_qs;

} // namespace

ImagePicker::ImagePicker(QObject *parent)
    : QObject(parent)
    , m_portalService(u"org.freedesktop.portal.Desktop"_qs)
{
}

ImagePicker::~ImagePicker()
{
    if (m_dialog)
        m_dialog->deleteLater();
}

void ImagePicker::open()
{
    if (m_asking || m_dialog)
        return;
    m_asking = true;
    detach(ask());
}

QCoro::Task<> ImagePicker::ask()
{
    // The picker can be destroyed while the answer is awaited, so this guard is tested before a
    // member is touched again.
    QPointer self(this);
    const FileFilter images{u"Images"_qs, {{1, u"image/jpeg"_qs}, {1, u"image/png"_qs}, {1, u"image/gif"_qs}}};
    FileChooserPortal portal(QDBusConnection::sessionBus(), m_portalService);
    const FileChooserPortal::Answer answer = co_await portal.openFiles(
        FileChooserPortal::parentWindowOf(QGuiApplication::focusWindow()), kTitle, images, true);
    if (!self)
        co_return;
    m_asking = false;
    if (answer.outcome == FileChooserPortal::Outcome::Unavailable)
        openDialog();
    else if (!answer.files.isEmpty())
        Q_EMIT picked(answer.files);
}

void ImagePicker::openDialog()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    m_dialog = new QFileDialog(nullptr, kTitle);
    m_dialog->setFileMode(QFileDialog::ExistingFiles);
    m_dialog->setNameFilter(u"Images (*.jpg *.jpeg *.png *.gif)"_qs);
    // Deletion on close nulls the QPointer m_dialog, which lets open() work again.
    m_dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Qt's own dialog reports paths only: urlsSelected comes from the desktop's dialogs alone.
    connect(m_dialog, &QFileDialog::filesSelected, this, [this](const QStringList &files) {
        QList<QUrl> urls;
        for (const QString &file : files)
            urls.append(QUrl::fromLocalFile(file));
        if (!urls.isEmpty())
            Q_EMIT picked(urls);
    });
    m_dialog->open();
}

} // namespace ostrane
