#pragma once

#include "settings/sheets/SheetState.h"

namespace ostrane {

/// The voicemail PIN sheet: one masked field; the store checks the 3-to-10-digit rule. The PIN
/// is never kept beyond the sheet, shown or logged. Main thread.
class PINSheetState : public ostrane::SheetState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString pin READ pin WRITE setPin NOTIFY formChanged)

public:
    using SheetState::SheetState;

    QString pin() const { return m_pin; }
    void setPin(const QString &pin);

    QCoro::Task<bool> saving() override;

Q_SIGNALS:
    void formChanged();

private:
    QString m_pin;
};

} // namespace ostrane
