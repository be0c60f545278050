/*
 * Keeps the user's audio choice in the settings as JSON bytes, under a key that starts with the
 * given reverse-domain prefix.
 */
#include "calling/audio/AudioChoice.h"

namespace ostrane {

QString AudioChoice::settingsKey(const QString &reverseDomain)
{
    return reverseDomain + QStringLiteral(".calling.audio-choice");
}

AudioChoice AudioChoice::load(const QSettings &settings, const QString &reverseDomain)
{
    const QVariant stored = settings.value(settingsKey(reverseDomain));
    // A missing key gives an invalid variant, so this one test covers both nothing stored and a
    // value of another type.
    if (stored.typeId() != QMetaType::QByteArray)
        return {};
    try {
        return json::decodeBytes<AudioChoice>(stored.toByteArray());
    } catch (const DecodeError &) {
        return {}; // unreadable: the default choice, without a word
    }
}

void AudioChoice::save(QSettings &settings, const QString &reverseDomain) const
{
    settings.setValue(settingsKey(reverseDomain), json::encodeBytes(*this));
}

} // namespace ostrane
