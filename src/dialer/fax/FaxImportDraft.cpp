/*
 * Keeps the draft's state and signals only real changes, as reported by assignIfChanged.
 * beginPreparation gives out a token and a generation; the setters do not look at the generation,
 * so whoever delivers results has to ask isCurrent first.
 */
#include "dialer/fax/FaxImportDraft.h"

#include "foundation/core/AssignIfChanged.h"

namespace ostrane {

FaxImportDraft::FaxImportDraft(FaxSendLimits limits, QObject *parent)
    : QObject(parent)
    , m_limits(limits)
{
}

FaxImportDraft::~FaxImportDraft()
{
    if (m_task)
        m_task->cancel();
}

void FaxImportDraft::setFiles(QList<FaxAttachment> files)
{
    if (assignIfChanged(m_files, std::move(files)))
        Q_EMIT filesChanged();
}

void FaxImportDraft::setRejection(std::optional<QString> rejection)
{
    if (assignIfChanged(m_rejection, std::move(rejection)))
        Q_EMIT rejectionChanged();
}

void FaxImportDraft::setPreparing(bool preparing)
{
    if (assignIfChanged(m_preparing, preparing))
        Q_EMIT preparingChanged();
}

void FaxImportDraft::setLimits(FaxSendLimits limits)
{
    if (assignIfChanged(m_limits, limits))
        Q_EMIT limitsChanged();
}

std::pair<CancellationToken, QUuid> FaxImportDraft::beginPreparation()
{
    if (m_task)
        m_task->cancel();
    m_task = CancellationToken();
    // A new id makes isCurrent false for earlier preparations, even one that finishes despite its
    // cancelled token.
    m_generation = QUuid::createUuid();
    return {*m_task, m_generation};
}

void FaxImportDraft::close()
{
    // From here on isCurrent is false whatever the generation.
    m_closed = true;
    if (m_task)
        m_task->cancel();
    m_task.reset();
}

} // namespace ostrane
