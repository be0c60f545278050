#pragma once

#include "foundation/api/ReplyHeaders.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace ostrane {

/// The server's service notice (an outage, maintenance), read from the X-Service-Status
/// header of replies that carry X-App-Update, and shown as a bar. Not kept across launches.
/// One instance per process (shared()), main thread.
class ServiceStatus : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("one per process, made by the request road")
    Q_PROPERTY(QString words READ wordsText NOTIFY wordsChanged)
    Q_PROPERTY(bool hasNotice READ hasNotice NOTIFY wordsChanged)

public:
    /// What one reply says: nothing (informs false), no notice, or a notice's words.
    struct Reading {
        bool informs = false;
        std::optional<QString> words;
        bool operator==(const Reading &) const = default;
    };

    explicit ServiceStatus(QObject *parent = nullptr);

    static ServiceStatus *shared();
    static Reading readNotice(const ReplyHeaders &headers);

    const std::optional<QString> &words() const { return m_words; }
    QString wordsText() const { return m_words.value_or(QString()); }
    bool hasNotice() const { return m_words.has_value(); }
    /// Tells observers only when the words change.
    void setWords(std::optional<QString> words);

Q_SIGNALS:
    void wordsChanged();

private:
    std::optional<QString> m_words;
};

} // namespace ostrane
