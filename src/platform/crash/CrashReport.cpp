/*
 * Turns the bytes of one crash file into a bounded CrashReport, and that report into the JSON
 * object for upload. Parsing decodes the header line first and goes on to the body only when the
 * header fits the application. It then picks one list of frames, looks up each frame's image by
 * index and cuts every text to a fixed length. The Crash... structs serve only as decoding
 * targets; uploadBody() works from the finished report alone.
 */
#include "platform/crash/CrashReport.h"

#include "foundation/core/TextCharacters.h"
#include "foundation/json/JsonCodec.h"

namespace ostrane {

namespace {

// The fields are optional so that parse() can tell a missing value from an empty one: without an
// os_version the report goes on with an empty text, without one of the others it is dropped.
struct CrashHeader {
    std::optional<QString> app_version;
    std::optional<QString> build_version;
    std::optional<QString> os_version;
    std::optional<QString> bundleID;
    std::optional<QString> bug_type;
};

struct CrashBodyException {
    std::optional<QString> type;
    std::optional<QString> signal;
};

// imageIndex is a position in the body's usedImages. It comes from the file, so parse() checks its
// range before using it.
struct CrashBodyFrame {
    qint64 imageOffset = 0;
    qint64 imageIndex = 0;
    std::optional<QString> symbol;
};

struct CrashBodyThread {
    std::optional<QList<CrashBodyFrame>> frames;
};

struct CrashBodyImage {
    std::optional<QString> name;
    std::optional<QString> uuid;
};

struct CrashBody {
    std::optional<QString> modelCode;
    std::optional<CrashBodyException> exception;
    std::optional<qint64> faultingThread;
    std::optional<QList<CrashBodyThread>> threads;
    std::optional<QList<CrashBodyFrame>> lastExceptionBacktrace;
    std::optional<QList<CrashBodyImage>> usedImages;
};

OSTRANE_JSON_RECORD(CrashHeader, app_version, build_version, os_version, bundleID, bug_type)
OSTRANE_JSON_RECORD(CrashBodyException, type, signal)
OSTRANE_JSON_RECORD(CrashBodyFrame, imageOffset, imageIndex, symbol)
OSTRANE_JSON_RECORD(CrashBodyThread, frames)
OSTRANE_JSON_RECORD(CrashBodyImage, name, uuid)
OSTRANE_JSON_RECORD(CrashBody, modelCode, exception, faultingThread, threads, lastExceptionBacktrace, usedImages)

/// The first `limit` user-perceived characters of a text; a shorter text stays whole.
QString firstCharacters(const QString &text, int limit)
{
    // A character takes at least one UTF-16 unit, so a text with no more units than the limit
    // needs no splitting.
    if (text.size() <= limit)
        return text;
    const QList<QStringView> characters = graphemes(text);
    if (characters.size() <= limit)
        return text;
    // Cuts at the end of the last kept character, whose view points into the text. For "e", a
    // combining accent and "x" with limit 1, that view starts at 0 and has length 2, so left(2)
    // keeps the accent. The limit must be at least 1.
    const QStringView last = characters.at(limit - 1);
    return text.left(int(last.data() - text.constData()) + last.size());
}

JSONValue optionalText(const std::optional<QString> &text)
{
    return text ? JSONValue(*text) : JSONValue(nullptr);
}

} // namespace

std::optional<CrashReport> CrashReport::parse(const QByteArray &bytes, const QDateTime &modified,
                                              const QString &bundleID)
{
    const qsizetype lineEnd = bytes.indexOf('\n');
    if (lineEnd < 0)
        return std::nullopt;
    CrashHeader header;
    CrashBody body;
    try {
        header = json::decodeBytes<CrashHeader>(bytes.left(lineEnd));
        // An absent bug_type or bundleID compares unequal to any value, so it rejects the file as
        // a wrong one does.
        if (header.bug_type != u"309" || header.bundleID != bundleID || !header.app_version || !header.build_version)
            return std::nullopt;
        body = json::decodeBytes<CrashBody>(bytes.mid(lineEnd + 1));
    } catch (const DecodeError &) {
        return std::nullopt;
    }

    QList<CrashBodyFrame> chosen;
    // A non-empty exception backtrace wins over the faulting thread. If neither gives frames, for
    // instance because the thread index is out of range, the report is still made, with an empty
    // frame list.
    if (body.lastExceptionBacktrace && !body.lastExceptionBacktrace->isEmpty()) {
        chosen = *body.lastExceptionBacktrace;
    } else if (body.faultingThread && body.threads && *body.faultingThread >= 0
               && *body.faultingThread < body.threads->size()) {
        chosen = body.threads->at(*body.faultingThread).frames.value_or(QList<CrashBodyFrame>{});
    }

    // Either part may be missing: type "A" and signal "B" give "A (B)", the signal alone gives
    // "(B)", neither gives an empty text.
    QStringList exceptionParts;
    if (body.exception && body.exception->type)
        exceptionParts << *body.exception->type;
    if (body.exception && body.exception->signal)
        exceptionParts << u'(' + *body.exception->signal + u')';

    CrashReport report{
        .appVersion = firstCharacters(*header.app_version, 32),
        .build = firstCharacters(*header.build_version, 32),
        .osVersion = firstCharacters(header.os_version.value_or(QString()), 100),
        .machine = firstCharacters(body.modelCode.value_or(QString()), 100),
        .exception = firstCharacters(exceptionParts.join(u' '), 200),
        .frames = {},
        .crashedAt = modified,
    };
    const QList<CrashBodyImage> images = body.usedImages.value_or(QList<CrashBodyImage>{});
    for (const CrashBodyFrame &frame : chosen.first(std::min<qsizetype>(chosen.size(), kMaxFrames))) {
        Frame made{.image = QStringLiteral("?"), .imageUUID = std::nullopt, .offset = frame.imageOffset, .symbol = {}};
        // With three images, index 3 or -1 fails this test; the frame then keeps "?" and no id,
        // but its offset and symbol still count.
        if (frame.imageIndex >= 0 && frame.imageIndex < images.size()) {
            const CrashBodyImage &image = images.at(frame.imageIndex);
            if (image.name)
                made.image = firstCharacters(*image.name, 200);
            if (image.uuid)
                made.imageUUID = firstCharacters(*image.uuid, 64);
        }
        if (frame.symbol)
            made.symbol = firstCharacters(*frame.symbol, 500);
        report.frames.append(std::move(made));
    }
    return report;
}

JSONObject CrashReport::uploadBody() const
{
    JSONArray frameValues;
    for (const Frame &frame : frames) {
        frameValues.append(JSONObject{{QStringLiteral("image"), frame.image},
                                      {QStringLiteral("image_uuid"), optionalText(frame.imageUUID)},
                                      {QStringLiteral("offset"), frame.offset},
                                      {QStringLiteral("symbol"), optionalText(frame.symbol)}});
    }
    return JSONObject{
        {QStringLiteral("app"), QStringLiteral("mac")},
        {QStringLiteral("app_version"), appVersion},
        {QStringLiteral("build"), build},
        {QStringLiteral("os_version"), osVersion},
        {QStringLiteral("machine"), machine},
        {QStringLiteral("exception"), exception},
        {QStringLiteral("crashed_at"), crashedAt.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"))},
        {QStringLiteral("frames"), frameValues},
    };
}

} // namespace ostrane
