#pragma once

#include "messaging/records/MessageImage.h"

#include <QImage>
#include <QList>

namespace ostrane {

/// The limits and the reading of images that go out with a text, and the decoding of images
/// that came in: files are read only up to the limit, and images are decoded with an
/// allocation limit, so a huge or crafted file costs no more than a bounded amount of memory.
class MessageImages
{
public:
    MessageImages() = delete;

    /// At most three images on one text.
    static constexpr qsizetype kMaxImages = 3;
    /// At most 512,000 bytes of image data on one text ("500 KB").
    static constexpr qint64 kMaxTotalBytes = 512'000;
    /// The largest attachment downloaded to be shown.
    static constexpr qint64 kMaxAttachmentBytes = qint64{16} * 1024 * 1024;
    /// The most memory one decoded image may take, in megabytes.
    static constexpr int kDecodeLimitMB = 64;

    /// One picked file as an image of a text: its bytes unchanged, its MIME type from its name's
    /// extension ("image/jpeg" when none is known). Throws ValidationError for a file that
    /// cannot be read or alone exceeds the total limit; nothing beyond the limit is read.
    static MessageImage read(const QString &path);
    /// `current` followed by `added`, checked against the limits: ValidationError "Three images
    /// at most." or "The images are over 500 KB in total. Remove one and try again.".
    static QList<MessageImage> attach(QList<MessageImage> current, const QList<MessageImage> &added);
    /// The image in `bytes`, or a null image when they hold none or it would exceed the
    /// allocation limit.
    static QImage decode(const QByteArray &bytes);
};

} // namespace ostrane
