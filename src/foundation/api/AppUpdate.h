#pragma once

#include "foundation/api/ReplyHeaders.h"
#include "foundation/json/JsonCodec.h"

#include <QObject>
#include <QPointer>
#include <QSettings>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace ostrane {

/// The server's advice on updating this build, read from the X-App-Update headers of every
/// reply and kept in the user defaults (key "appUpdate") for the same build only. The root view
/// blocks on a required update and shows a bar for a recommended one until the person chooses
/// Later. One instance per process (shared()), main thread.
class AppUpdate : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("one per process, made by the request road")
    Q_PROPERTY(Strength strength READ strength NOTIFY verdictChanged)
    Q_PROPERTY(QString note READ note NOTIFY verdictChanged)
    Q_PROPERTY(QUrl link READ link NOTIFY verdictChanged)
    Q_PROPERTY(bool later READ later WRITE setLater NOTIFY laterChanged)
    Q_PROPERTY(bool showsBanner READ showsBanner NOTIFY showsBannerChanged)

public:
    enum class Strength { none, recommended, required };
    Q_ENUM(Strength)

    struct Verdict {
        Strength strength = Strength::none;
        std::optional<QString> note;
        /// Always an https URL with a host when present.
        std::optional<QUrl> link;
        bool operator==(const Verdict &) const = default;
    };

    /// build: the build the verdict belongs to (none: verdicts are never stored);
    /// defaults: the user defaults that keep it.
    AppUpdate(std::optional<QString> build, std::unique_ptr<QSettings> defaults, QObject *parent = nullptr);
    ~AppUpdate() override;

    /// The process's instance, made on first use with appBuild() and the standard user defaults.
    static AppUpdate *shared();

    /// The verdict of one reply's headers, or none when they carry no valid X-App-Update.
    static std::optional<Verdict> readVerdict(const ReplyHeaders &headers);

    /// Records a verdict read from a reply; an equal verdict changes and writes nothing.
    void apply(const Verdict &verdict);

    const Verdict &verdict() const { return m_verdict; }
    Strength strength() const { return m_verdict.strength; }
    QString note() const { return m_verdict.note.value_or(QString()); }
    QUrl link() const { return m_verdict.link.value_or(QUrl()); }
    bool later() const { return m_later; }
    /// Set by the update bar's Later; never stored, never reset in this run.
    void setLater(bool later);
    bool showsBanner() const { return m_verdict.strength == Strength::recommended && !m_later; }

Q_SIGNALS:
    void verdictChanged();
    void laterChanged();
    void showsBannerChanged();

private:
    void store();
    void setVerdict(const Verdict &verdict);

    Verdict m_verdict;
    bool m_later = false;
    std::optional<QString> m_build;
    std::unique_ptr<QSettings> m_defaults;
};

} // namespace ostrane
