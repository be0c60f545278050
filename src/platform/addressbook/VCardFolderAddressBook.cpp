/*
 * Reads the vCard files of one folder in name order and joins their cards into one list; a file
 * that is too large or does not open is skipped without ending the read.
 */
#include "platform/addressbook/VCardFolderAddressBook.h"

#include "platform/addressbook/VCardText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ostrane {

namespace {
constexpr qint64 kLargestCardFile = qint64{8} * 1024 * 1024;
}

VCardFolderAddressBook::VCardFolderAddressBook(QString folder)
    : m_folder(std::move(folder))
{
}

AddressBookSource::Status VCardFolderAddressBook::status() const
{
    return QFileInfo(m_folder).isDir() ? Status::authorized : Status::unavailable;
}

QList<AddressBookCard> VCardFolderAddressBook::readCards() const
{
    QList<AddressBookCard> cards;
    const QDir folder(m_folder);
    // Symbolic links are left out, and a missing folder gives an empty list.
    const QFileInfoList files =
        folder.entryInfoList({QStringLiteral("*.vcf")}, QDir::Files | QDir::NoSymLinks | QDir::Readable, QDir::Name);
    for (const QFileInfo &info : files) {
        // Checked before opening because readAll() loads the whole file into memory; a file of
        // exactly 8 MiB is still read.
        if (info.size() > kLargestCardFile)
            continue;
        QFile file(info.filePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        cards += readVCardText(QString::fromUtf8(file.readAll()));
    }
    return cards;
}

} // namespace ostrane
