#pragma once

#include "platform/addressbook/AddressBookSource.h"

#include <QString>

namespace ostrane {

/// The address book as vCard files in one folder (as synchronising tools keep them): every
/// regular file ending in ".vcf" directly inside it, at most 8 MiB each, in name order.
/// Unavailable while the folder does not exist.
class VCardFolderAddressBook : public AddressBookSource
{
public:
    explicit VCardFolderAddressBook(QString folder);

    Status status() const override;
    QList<AddressBookCard> readCards() const override;

private:
    const QString m_folder;
};

} // namespace ostrane
