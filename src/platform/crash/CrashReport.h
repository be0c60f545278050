#pragma once

#include "foundation/api/JSONValue.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace ostrane {

/// One crash, reduced to what the server takes: versions, system, machine, the exception and
/// at most 128 frames of the crashing thread, each named by its image and offset.
struct CrashReport {
    struct Frame {
        /// The loaded image (the program or a library) that holds the frame; "?" when unknown.
        QString image;
        /// That image's id as the report gives it (a GNU build id here).
        std::optional<QString> imageUUID;
        qint64 offset = 0;
        std::optional<QString> symbol;
        bool operator==(const Frame &) const = default;
    };

    QString appVersion;
    QString build;
    QString osVersion;
    QString machine;
    QString exception;
    QList<Frame> frames;
    /// When the report file was last written (not read from its text).
    QDateTime crashedAt;
    bool operator==(const CrashReport &) const = default;

    static constexpr int kMaxFrames = 128;

    /// The report of one crash file: a JSON header line, a line feed, then the JSON body. None
    /// when it is not a readable crash report of the application `bundleID`.
    static std::optional<CrashReport> parse(const QByteArray &bytes, const QDateTime &modified,
                                            const QString &bundleID);
    /// The body of POST app-crashes.
    JSONObject uploadBody() const;
};

} // namespace ostrane
