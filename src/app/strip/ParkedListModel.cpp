/*
 * Mirrors the rows of a parked-calls source into a list model and places the call that picks one
 * of them up. Rows enter through readRows, which runs when a source is set and again on its
 * rowsChanged. The one-second clock moves m_now through setNow, and data words the line text at
 * that moment. A tick reports LineRole alone, so views need not reread names or numbers each
 * second.
 */
#include "app/strip/ParkedListModel.h"

#include "foundation/core/Detach.h"
#include "foundation/core/Follow.h"

#include <QCoreApplication>

namespace ostrane {

ParkedListModel::ParkedListModel(QObject *parent)
    : KeyedListModel(parent)
{
    m_clock.setInterval(1000);
    connect(&m_clock, &QTimer::timeout, this, [this] { setNow(QDateTime::currentDateTimeUtc()); });
    m_clock.start();
}

void ParkedListModel::setParked(ParkedCallsSource *parked)
{
    if (!follow(
            m_parked, parked, this, [this] { readRows(); }, &ParkedCallsSource::rowsChanged))
        return;
    readRows();
    Q_EMIT parkedChanged();
}

void ParkedListModel::setCoordinator(MacCallCoordinator *coordinator)
{
    if (m_coordinator == coordinator)
        return;
    m_coordinator = coordinator;
    Q_EMIT coordinatorChanged();
}

void ParkedListModel::readRows()
{
    // A source that is absent or already destroyed reads as an empty list, so clearing the source
    // also clears the rows it left.
    QList<ParkedCall> rows = m_parked ? m_parked->rows() : QList<ParkedCall>();
    if (rows == m_rows)
        return;
    // Taken before replaceRows overwrites m_rows, since the signals below depend on what the list
    // held earlier.
    const qsizetype count = m_rows.size();
    const bool hadRows = count > 0;
    const qint64 lastSlot = hadRows ? m_rows.constLast().slot : 0;
    replaceRows(m_rows, std::move(rows), [](const ParkedCall &call) { return call.slot; });
    // Only the last row reads as last: when another row became last, the old and the new say so.
    if (!m_rows.isEmpty() && (!hadRows || lastSlot != m_rows.constLast().slot)) {
        // Going from slots 1, 2 to 1, 2, 3 makes lastSlot 2, so rows 1 and 2 announce LastRole and
        // row 0 stays quiet. Going from 1, 2 to 1 leaves no row with slot 2, so only row 0
        // announces it.
        for (qsizetype i = 0; i < m_rows.size(); ++i) {
            if ((hadRows && m_rows.at(i).slot == lastSlot) || i == m_rows.size() - 1)
                Q_EMIT dataChanged(index(int(i)), index(int(i)), {LastRole});
        }
    }
    if (m_rows.size() != count)
        Q_EMIT countChanged();
}

void ParkedListModel::setNow(const QDateTime &now)
{
    m_now = now;
    // An empty list has no last row: the range would end at row -1, which is no valid index.
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1), {LineRole});
}

void ParkedListModel::pickUp(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    // A copy, because slots connected to pickingUp run before the call is placed and may change
    // m_rows. The coordinator is tested after the signal for the same reason.
    const ParkedCall call = m_rows.at(row);
    Q_EMIT pickingUp();
    if (!m_coordinator)
        return;
    CallParty party = ParkedCall::Caller::party(call.caller.name, call.caller.number);
    if (const auto &lookup = m_coordinator->deviceName()) {
        if (const auto name = lookup(call.number))
            party = CallParty::forNumber(call.number, name);
    }
    detach(m_coordinator->placeCall(call.number, std::move(party)));
}

int ParkedListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ParkedListModel::data(const QModelIndex &index, int role) const
{
    // Turns away stale, foreign and out-of-range indexes, which keeps the at() below within
    // bounds.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ParkedCall &call = m_rows.at(index.row());
    const CallParty party = ParkedCall::Caller::party(call.caller.name, call.caller.number);
    switch (role) {
    case NumberRole:
        return call.number;
    case NameRole:
    case Qt::DisplayRole:
        return party.name;
    case DetailRole:
        return party.detail.value_or(QString());
    case LineRole:
        return call.lineText(m_now);
    case PickUpLabelRole:
        return QStringLiteral("Pick up ") + party.name;
    case LastRole:
        // Worked out from the position and not stored, which is why readRows must announce it when
        // the end of the list moves.
        return index.row() == m_rows.size() - 1;
    }
    return {};
}

QHash<int, QByteArray> ParkedListModel::roleNames() const
{
    return {{NumberRole, "number"},           {NameRole, "name"}, {DetailRole, "detail"}, {LineRole, "line"},
            {PickUpLabelRole, "pickUpLabel"}, {LastRole, "last"}};
}

} // namespace ostrane
