/*
 * Asks in a modal box whether to end the live call and quit.
 */
#include "app/entry/QuitAlert.h"

#include "foundation/core/PlatformWords.h"

#include <QMessageBox>
#include <QPushButton>

namespace ostrane {

QString QuitAlert::information()
{
    return QStringLiteral("Quitting hangs up. Calls from ") + PlatformWords::thisComputer()
        + QStringLiteral(" stay set up for next time.");
}

bool QuitAlert::confirm()
{
    QMessageBox alert;
    alert.setIcon(QMessageBox::Warning);
    alert.setText(QString::fromUtf8(message));
    alert.setInformativeText(information());
    QPushButton *end = alert.addButton(QString::fromUtf8(endAndQuit), QMessageBox::AcceptRole);
    alert.setDefaultButton(end);
    // Escape and closing the box count as this button, so the comparison below gives false for
    // them, while Enter takes the default and confirms.
    alert.setEscapeButton(alert.addButton(QString::fromUtf8(cancel), QMessageBox::RejectRole));
    alert.exec();
    return alert.clickedButton() == end;
}

} // namespace ostrane
