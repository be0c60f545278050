#include "conversations/compose/ImagePicker.h"

#include <QApplication>
#include <QFileDialog>

namespace ostrane {

ImagePicker::ImagePicker(QObject *parent)
    : QObject(parent)
{
}

ImagePicker::~ImagePicker()
{
    if (m_dialog)
        m_dialog->deleteLater();
}

void ImagePicker::open()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()) || m_dialog)
        return;
    m_dialog = new QFileDialog(nullptr, u"Attach an image"_qs);
    m_dialog->setFileMode(QFileDialog::ExistingFiles);
    m_dialog->setNameFilter(u"Images (*.jpg *.jpeg *.png *.gif)"_qs);
    m_dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_dialog, &QFileDialog::urlsSelected, this, &ImagePicker::picked);
    m_dialog->open();
}

} // namespace ostrane
