#pragma once

#include "foundation/models/KeyedRowsModel.h"
#include "phone/incoming/CallWaiting.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace ostrane {

/// What one incoming panel shows.
struct IncomingPanel {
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
    bool operator==(const IncomingPanel &) const = default;
};

/// The incoming panels, one per offer in offer order: what each says and which of its buttons
/// work; while a call is in progress a ringing offer's panel is the call-waiting strip. Owned by
/// the incoming offers' state, which replaces the panels whenever the coordinator changes; a
/// panel stays the same row while its offer is listed. Main thread.
class IncomingPanelsModel : public KeyedRowsModel<IncomingPanel>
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

    using Panel = IncomingPanel;
    using KeyedRowsModel::KeyedRowsModel;

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
};

} // namespace ostrane
