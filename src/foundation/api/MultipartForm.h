#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace ostrane {

/// The text fields and files of a multipart/form-data request, written byte for byte as the
/// server expects them. A plain value.
struct MultipartForm {
    struct File {
        QString field;
        QString filename;
        QString mimeType;
        QByteArray data;
        bool operator==(const File &) const = default;
    };

    /// Text parts, in order; a name may repeat.
    QList<QPair<QString, QString>> fields;
    /// File parts, written after every text part, in order.
    QList<File> files;
    QString boundary;

    /// The request body. Sent with Content-Type "multipart/form-data; boundary=" + boundary.
    QByteArray body() const;
    /// "Dunmarra-" and a new random UUID in upper case: the boundary of every form we send.
    static QString newBoundary();

    bool operator==(const MultipartForm &) const = default;
};

} // namespace ostrane
