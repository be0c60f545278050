/*
 * Checks how images are attached to a text, read from disk and decoded. The inputs are made on the
 * spot: filler bytes where only the size counts, small files in a temporary folder, a real PNG
 * encoded in memory, and a bare BMP header that claims a huge picture. Refused attachments and
 * files throw ValidationError, whereas undecodable bytes give a null image.
 */
#include "foundation/core/Errors.h"
#include "messaging/images/MessageImages.h"
#include "support/TestRegistry.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace ostrane;

namespace {

// The content is filler and no real PNG, which is enough for the limits because they look at count
// and size.
MessageImage imageOfSize(qsizetype bytes)
{
    return {QUuid::createUuid(), u"a.png"_qs, u"image/png"_qs, QByteArray(bytes, 'x')};
}

/// A BMP header announcing a picture of the given size, without its pixels.
QByteArray bmpHeader(qint32 width, qint32 height)
{
    // A BMP opens with a 14-byte file header and a 40-byte info header, 54 in all, with numbers in
    // little-endian order. File size and pixel offset are therefore both 54, and the info header
    // gives its own size as 40, then width, height, one plane and 32 bits per pixel.
    QByteArray bytes(54, '\0');
    auto put32 = [&bytes](int at, quint32 value) { qToLittleEndian<quint32>(value, bytes.data() + at); };
    auto put16 = [&bytes](int at, quint16 value) { qToLittleEndian<quint16>(value, bytes.data() + at); };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, 54);
    put32(10, 54);
    put32(14, 40);
    put32(18, quint32(width));
    put32(22, quint32(height));
    put16(26, 1);
    put16(28, 32);
    return bytes;
}

} // namespace

/// Images of a text: the limits of three images and 512,000 bytes, files read no further
/// than the limit, and decoding under an allocation limit.
class TestMessageImages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void limits_data()
    {
        // An empty error means the images must be accepted. In the first row 200,000 + 200,000 +
        // 112,000 is exactly 512,000, so the limit itself is still allowed.
        QTest::addColumn<QList<qsizetype>>("sizes");
        QTest::addColumn<QString>("error");
        QTest::newRow("three, exactly at the total") << QList<qsizetype>{200'000, 200'000, 112'000} << QString();
        QTest::newRow("one byte over") << QList<qsizetype>{512'001}
                                       << u"The images are over 500 KB in total. Remove one and try again."_qs;
        QTest::newRow("four") << QList<qsizetype>{1, 1, 1, 1} << u"Three images at most."_qs;
    }

    void limits()
    {
        QFETCH(QList<qsizetype>, sizes);
        QFETCH(QString, error);
        QList<MessageImage> added;
        for (const qsizetype size : sizes)
            added << imageOfSize(size);
        try {
            const QList<MessageImage> images = MessageImages::attach({}, added);
            QVERIFY(error.isEmpty());
            QCOMPARE(images.size(), sizes.size());
        } catch (const ValidationError &refused) {
            // A row that expects success also fails here, since its empty error cannot equal a
            // refusal's text.
            QCOMPARE(refused.description(), error);
        }
    }

    void readsPickedFiles()
    {
        QTemporaryDir dir;
        QFile small(dir.filePath(u"map.png"_qs));
        QVERIFY(small.open(QIODevice::WriteOnly));
        small.write("PNG");
        small.close();
        // The three letters lack a PNG file's signature, so the type expected below has to come
        // from the file name.
        const MessageImage image = MessageImages::read(small.fileName());
        QCOMPARE(image.name, u"map.png"_qs);
        QCOMPARE(image.mimeType, u"image/png"_qs);
        QCOMPARE(image.data, QByteArray("PNG"));

        QFile odd(dir.filePath(u"photo"_qs));
        QVERIFY(odd.open(QIODevice::WriteOnly));
        odd.write("x");
        odd.close();
        // With no extension to go by, the type falls back to JPEG.
        QCOMPARE(MessageImages::read(odd.fileName()).mimeType, u"image/jpeg"_qs);

        QFile big(dir.filePath(u"big.jpg"_qs));
        QVERIFY(big.open(QIODevice::WriteOnly));
        // One byte past the limit is the smallest file that must be refused.
        big.write(QByteArray(MessageImages::kMaxTotalBytes + 1, 'x'));
        big.close();
        QVERIFY_THROWS_EXCEPTION(ValidationError, MessageImages::read(big.fileName()));
        QVERIFY_THROWS_EXCEPTION(ValidationError, MessageImages::read(dir.filePath(u"missing.png"_qs)));
    }

    void decodesWithinTheAllocationLimit()
    {
        // Unequal sides make a swap of width and height show up.
        QImage picture(4, 3, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(picture.save(&buffer, "PNG"));
        QCOMPARE(MessageImages::decode(png).size(), QSize(4, 3));

        // 20,000 by 20,000 pixels would take 1.6 GB: refused before anything is allocated.
        QVERIFY(MessageImages::decode(bmpHeader(20'000, 20'000)).isNull());
        QVERIFY(MessageImages::decode(QByteArray("not an image")).isNull());
    }
};

OSTRANE_TEST_MAIN(TestMessageImages)
#include "tst_MessageImages.moc"
