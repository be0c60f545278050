#pragma once

#include "foundation/models/KeyedListModel.h"
#include "phone/incoming/CallWaiting.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

namespace ostrane {

/// The incoming panels, one per offer in offer order: what each says and which of its buttons
/// work; while a call is in progress a ringing offer's panel is the call-waiting strip. Owned by the incoming offers'
/// state, which replaces the panels whenever the coordinator changes; a panel stays the same row while its offer is
/// listed. Main thread.
class IncomingPanelsModel : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the incoming offers' state")

public:
    enum Roles {
        OfferIdRole = Qt::UserRole,
        PhaseTitleRole,
        RingingRole,
        CallingRole,
        TitleRole,
        DetailRole,
        AnsweringThisRole,
        CanDeclineRole,
        CanAnswerRole,
        WaitingRole,
        WaitingTagRole,
        ConsequenceRole,
        ListeningRole,
        AnswerLabelRole,
        CanEndAndAnswerRole,
    };
    Q_ENUM(Roles)

    /// What one panel shows.
    struct Panel {
        QString id;
        QString phaseTitle;
        bool ringing = false;
        /// The header's "Calling …"; empty when none.
        QString calling;
        QString title;
        QString detail;
        bool answeringThis = false;
        bool canDecline = false;
        bool canAnswer = false;
        /// A call is in progress: the card is the call-waiting strip, with these words.
        std::optional<CallWaiting> waiting;
        bool operator==(const Panel &) const = default;
    };

    using KeyedListModel::KeyedListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setPanels(const QList<Panel> &panels) { replaceRows(m_panels, panels); }
    const QList<Panel> &panels() const { return m_panels; }

private:
    QList<Panel> m_panels;
};

} // namespace ostrane
