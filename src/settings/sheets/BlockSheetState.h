#pragma once

#include "settings/sheets/SheetState.h"

namespace ostrane {

/// The block sheet: a number and an optional note for coworkers. After a block the blocked list
/// is read again. Main thread.
class BlockSheetState : public ostrane::SheetState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString number READ number WRITE setNumber NOTIFY formChanged)
    Q_PROPERTY(QString note READ note WRITE setNote NOTIFY formChanged)

public:
    using SheetState::SheetState;

    QString number() const { return m_number; }
    void setNumber(const QString &number);
    QString note() const { return m_note; }
    void setNote(const QString &note);

    QCoro::Task<bool> saving() override;

Q_SIGNALS:
    void formChanged();

private:
    QString m_number;
    QString m_note;
};

} // namespace ostrane
