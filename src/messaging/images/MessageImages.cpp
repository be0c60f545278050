/*
 * Reads picked files into images for a text, checks the set against the count and size limits, and
 * decodes received bytes. read() checks one file alone and attach() checks the whole set, so a
 * file accepted by the first can still be refused by the second. Refusals are ValidationErrors
 * with a text for the user, while decode() reports failure by a null image.
 */
#include "messaging/images/MessageImages.h"

#include "foundation/core/Errors.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>

namespace ostrane {

namespace {

QString overTotalText()
{
    return QStringLiteral("The images are over 500 KB in total. Remove one and try again.");
}

} // namespace

MessageImage MessageImages::read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ValidationError(QStringLiteral("The image couldn\u2019t be read."));
    // One byte past the limit tells an oversized file without reading all of it.
    QByteArray data = file.read(kMaxTotalBytes + 1);
    // A failed read can return fewer bytes without throwing, so the error state is checked before
    // the data is used.
    if (file.error() != QFileDevice::NoError)
        throw ValidationError(QStringLiteral("The image couldn\u2019t be read."));
    if (data.size() > kMaxTotalBytes)
        throw ValidationError(overTotalText());
    const QFileInfo info(path);
    // Matches by file name only; the content is not examined.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension);
    const QString mimeType = type.isValid() && !type.isDefault() ? type.name() : QStringLiteral("image/jpeg");
    // A fresh id each time, so the same file picked twice gives two distinct images.
    return MessageImage{QUuid::createUuid(), info.fileName(), mimeType, std::move(data)};
}

QList<MessageImage> MessageImages::attach(QList<MessageImage> current, const QList<MessageImage> &added)
{
    // current is the function's own copy, so a throw below leaves the caller's list as it was.
    current.append(added);
    if (current.size() > kMaxImages)
        throw ValidationError(QStringLiteral("Three images at most."));
    qint64 total = 0;
    for (const MessageImage &image : current)
        total += image.data.size();
    // The limit itself is allowed: 300,000 + 212,000 = 512,000 bytes pass, one more byte throws.
    if (total > kMaxTotalBytes)
        throw ValidationError(overTotalText());
    return current;
}

QImage MessageImages::decode(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Must be set before read(). The setting is static in Qt, so it holds for every QImageReader
    // in the process.
    QImageReader::setAllocationLimit(kDecodeLimitMB);
    return reader.read();
}

} // namespace ostrane
