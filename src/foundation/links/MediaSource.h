#pragma once

#include <QString>

#include <variant>

namespace ostrane {

/// Which recording a media link is asked for: a call's recording, or a voicemail message.
class MediaSource
{
public:
    struct Recording {
        /// The call-history record's id.
        QString callID;
        bool operator==(const Recording &) const = default;
    };
    struct Voicemail {
        /// `voicemail_box_id` of the message.
        QString boxID;
        QString messageID;
        bool operator==(const Voicemail &) const = default;
    };

    static MediaSource recording(QString callID) { return MediaSource(Recording{std::move(callID)}); }
    static MediaSource voicemail(QString boxID, QString messageID)
    {
        return MediaSource(Voicemail{std::move(boxID), std::move(messageID)});
    }

    const std::variant<Recording, Voicemail> &value() const { return m_value; }
    bool isVoicemail() const { return std::holds_alternative<Voicemail>(m_value); }

    /// The link request's path, relative to the API base: "call-history/{call}/recording-link",
    /// sent as a whole path, or "voicemail-boxes/{box}/messages/{message}/link", sent under the
    /// account's tenant path. Each id is one path segment (pathSegment), so an id can never
    /// reach another resource; an id that names none throws ValidationError.
    QString path() const;

    bool operator==(const MediaSource &) const = default;

private:
    explicit MediaSource(std::variant<Recording, Voicemail> value)
        : m_value(std::move(value))
    {
    }

    std::variant<Recording, Voicemail> m_value;
};

} // namespace ostrane
