#pragma once

#include <QDBusMessage>
#include <QString>

namespace ostrane::eds {

/// Evolution Data Server's names on the session bus: the source registry, the address-book
/// factory that opens a book by its source's UID, and the interface of an open book.
inline const QString kRegistry = QStringLiteral("org.gnome.evolution.dataserver.Sources5");
inline const QString kRegistryPath = QStringLiteral("/org/gnome/evolution/dataserver/SourceManager");
inline const QString kSourceInterface = QStringLiteral("org.gnome.evolution.dataserver.Source");
inline const QString kFactory = QStringLiteral("org.gnome.evolution.dataserver.AddressBook10");
inline const QString kFactoryPath = QStringLiteral("/org/gnome/evolution/dataserver/AddressBookFactory");
inline const QString kFactoryInterface = QStringLiteral("org.gnome.evolution.dataserver.AddressBookFactory");
inline const QString kBookInterface = QStringLiteral("org.gnome.evolution.dataserver.AddressBook");
/// Our deadline for one call to the service.
constexpr int kCallTimeoutMs = 10000;

/// The call that asks an open book for its revision, which changes with every change of its
/// contents, and the revision in its answer (empty for an error).
QDBusMessage revisionQuery(const QString &service, const QString &path);
QString revisionIn(const QDBusMessage &reply);

} // namespace ostrane::eds
