#include "app/menubar/MenuBarLabel.h"

#include "calling/model/CallList.h"
#include "coordinator/MacCallCoordinator.h"
#include "ui/style/Symbols.h"
#include "ui/style/TypeScale.h"

#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace ostrane {

namespace {

QIcon symbolIcon(const QString &name)
{
    QIcon icon;
    for (const int size : {16, 22, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::TextAntialiasing);
        QFont font = TypeScale::symbol(1);
        font.setPixelSize(size);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(pixmap.rect(), Qt::AlignCenter, Symbols::glyph(name));
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

MenuBarLabel::Look MenuBarLabel::look(const MacCallCoordinator &calls)
{
    const auto &offers = calls.offers();
    const bool ringing = std::any_of(offers.cbegin(), offers.cend(), [](const coordinator::Offer &offer) {
        return offer.phase == CallBarWords::IncomingPhase::ringing;
    });
    if (ringing)
        return Look::ringing;
    if (CallList::current(calls.calls()) || !CallList::held(calls.calls()).isEmpty())
        return Look::onCall;
    return Look::idle;
}

QString MenuBarLabel::words(Look look)
{
    switch (look) {
    case Look::ringing: return QStringLiteral("Ostrane, ringing");
    case Look::onCall: return QStringLiteral("Ostrane, on a call");
    case Look::idle: break;
    }
    return QStringLiteral("Ostrane");
}

QIcon MenuBarLabel::icon(Look look, const QIcon &applicationIcon)
{
    switch (look) {
    case Look::ringing: return symbolIcon(QStringLiteral("phone.arrow.down.left.fill"));
    case Look::onCall: return symbolIcon(QStringLiteral("phone.fill"));
    case Look::idle: break;
    }
    return applicationIcon;
}

} // namespace ostrane
