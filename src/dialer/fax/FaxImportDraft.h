#pragma once

#include "dialer/fax/FaxAttachment.h"
#include "dialer/fax/FaxSendLimits.h"
#include "foundation/core/CancellationToken.h"

#include <QList>
#include <QObject>
#include <QUuid>

#include <optional>

namespace ostrane {

/// The attachments being gathered for one fax, with the limits in force. Closing the draft, or
/// dropping it, cancels a preparation under way; a preparation hands in its results with the
/// generation it started under, so a stale one is dropped. Main thread.
class FaxImportDraft : public QObject
{
    Q_OBJECT

public:
    explicit FaxImportDraft(FaxSendLimits limits, QObject *parent = nullptr);
    ~FaxImportDraft() override;

    const QList<FaxAttachment> &files() const { return m_files; }
    void setFiles(QList<FaxAttachment> files);
    /// Why a file was refused; none when nothing was.
    const std::optional<QString> &rejection() const { return m_rejection; }
    void setRejection(std::optional<QString> rejection);
    bool preparing() const { return m_preparing; }
    void setPreparing(bool preparing);
    const FaxSendLimits &limits() const { return m_limits; }
    void setLimits(FaxSendLimits limits);

    /// Starts a new preparation: the previous one is cancelled; returns the token the new one
    /// runs under and its generation.
    std::pair<CancellationToken, QUuid> beginPreparation();
    /// Whether results of that generation still belong here.
    bool isCurrent(const QUuid &generation) const { return !m_closed && generation == m_generation; }
    bool closed() const { return m_closed; }
    /// Cancels what is under way; later results are dropped.
    void close();

Q_SIGNALS:
    void filesChanged();
    void rejectionChanged();
    void preparingChanged();
    void limitsChanged();

private:
    QList<FaxAttachment> m_files;
    std::optional<QString> m_rejection;
    bool m_preparing = false;
    FaxSendLimits m_limits;
    std::optional<CancellationToken> m_task;
    QUuid m_generation = QUuid::createUuid();
    bool m_closed = false;
};

} // namespace ostrane
