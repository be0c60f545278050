#include "app/entry/QuitAlert.h"

#include <QMessageBox>
#include <QPushButton>

namespace ostrane {

bool QuitAlert::confirm()
{
    QMessageBox alert;
    alert.setIcon(QMessageBox::Warning);
    alert.setText(QString::fromUtf8(message));
    alert.setInformativeText(QString::fromUtf8(information));
    QPushButton *end = alert.addButton(QString::fromUtf8(endAndQuit), QMessageBox::AcceptRole);
    alert.setDefaultButton(end);
    alert.setEscapeButton(alert.addButton(QString::fromUtf8(cancel), QMessageBox::RejectRole));
    alert.exec();
    return alert.clickedButton() == end;
}

} // namespace ostrane
