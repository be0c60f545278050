#pragma once

#include "settings/sheets/SheetState.h"

namespace ostrane {

/// The e-mail sheet of the voicemail box: the notice on or off and the addresses, typed with
/// commas between them. Main thread.
class EmailSheetState : public ostrane::SheetState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY formChanged)
    Q_PROPERTY(QString addresses READ addresses WRITE setAddresses NOTIFY formChanged)

public:
    using SheetState::SheetState;

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    QString addresses() const { return m_addresses; }
    void setAddresses(const QString &addresses);

    /// The stored box's notice and addresses ("a@x.com, b@y.com"); off and empty without a box.
    Q_INVOKABLE void fillFromMailbox();
    /// Hands the notice and the split addresses to the store, which checks and sends them.
    QCoro::Task<bool> saving() override;

Q_SIGNALS:
    void formChanged();

private:
    bool m_enabled = false;
    QString m_addresses;
};

} // namespace ostrane
