#pragma once

#include "platform/addressbook/AddressBookCard.h"

#include <QList>
#include <QString>

namespace ostrane {

/// Reads vCard text (versions 2.1 to 4.0, several cards in one text): the UID, FN (or the
/// given and family names of N), ORG and TEL of each card. Folded lines are joined and escapes
/// undone; anything else, and anything malformed, is skipped. Pure; any thread.
QList<AddressBookCard> readVCardText(const QString &text);

} // namespace ostrane
