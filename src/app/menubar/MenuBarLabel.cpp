/*
 * Works out the menu bar item's icon and text from the call state and the agent's status. look()
 * reduces the coordinator's offers and calls to one of three looks, which words() and icon() then
 * turn into text and image. The status symbol is chosen separately and, when not empty, is painted
 * over whichever image the look gave. The functions keep no state, so the caller must ask again
 * after a change.
 */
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

// Pixel sizes drawn for each icon, so the desktop can pick a close one instead of scaling a single
// image.
constexpr int kSizes[]{16, 22, 32, 48};

void drawSymbol(QPainter &painter, const QRect &box, const QString &name)
{
    QFont font = TypeScale::symbol(1);
    // The pixel size replaces the size given to symbol(), so the glyph is as tall as its box.
    font.setPixelSize(box.height());
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(box, Qt::AlignCenter, Symbols::glyph(name));
}

QIcon symbolIcon(const QString &name)
{
    QIcon icon;
    for (const int size : kSizes) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::TextAntialiasing);
        drawSymbol(painter, pixmap.rect(), name);
        // Painting must end before the pixmap is copied into the icon, as a pixmap should not be
        // copied while a painter is active on it.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

/// The icon with the status symbol in its lower right corner, on a dark disc that keeps it
/// apart from the main image.
QIcon withStatus(const QIcon &main, const QString &status)
{
    QIcon icon;
    for (const int size : kSizes) {
        QPixmap pixmap = main.pixmap(size, size);
        // An icon with no image yields a null pixmap, which cannot be painted on; a transparent
        // one lets the status still appear.
        if (pixmap.isNull()) {
            pixmap = QPixmap(size, size);
            pixmap.fill(Qt::transparent);
        }
        QPainter painter(&pixmap);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        // Whole-number arithmetic: at 16 pixels the badge is 10 wide and starts at (6, 6), and the
        // inset of 10 / 8 = 1 leaves an 8 by 8 box for the symbol. At 32 they are 20, (12, 12), 2
        // and 16.
        const int badge = size * 5 / 8;
        const QRect box(size - badge, size - badge, badge, badge);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 200));
        painter.drawEllipse(box);
        drawSymbol(painter, box.adjusted(badge / 8, badge / 8, -badge / 8, -badge / 8), status);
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
    // Ringing is tested first, so a new incoming call shows even during another call.
    if (ringing)
        return Look::ringing;
    // A held call counts as being on a call even when no call is current.
    if (CallList::current(calls.calls()) || !CallList::held(calls.calls()).isEmpty())
        return Look::onCall;
    return Look::idle;
}

QString MenuBarLabel::words(Look look)
{
    switch (look) {
    case Look::ringing:
        return QStringLiteral("Ostrane, ringing");
    case Look::onCall:
        return QStringLiteral("Ostrane, on a call");
    case Look::idle:
        break;
    }
    return QStringLiteral("Ostrane");
}

// An unknown agent and an available one both give an empty name, which icon() takes as no badge.
QString MenuBarLabel::statusSymbol(const std::optional<OwnAgentRecord> &agent)
{
    if (!agent)
        return {};
    switch (agent->status) {
    case AgentStatus::onBreak:
        return QStringLiteral("cup.and.saucer.fill");
    case AgentStatus::loggedOut:
        return QStringLiteral("moon.fill");
    case AgentStatus::available:
        break;
    }
    return {};
}

QIcon MenuBarLabel::icon(Look look, const QIcon &applicationIcon, const QString &statusSymbol)
{
    // The idle look keeps the application's own icon; the other two replace it with a drawn
    // symbol.
    QIcon main = applicationIcon;
    switch (look) {
    case Look::ringing:
        main = symbolIcon(QStringLiteral("phone.arrow.down.left.fill"));
        break;
    case Look::onCall:
        main = symbolIcon(QStringLiteral("phone.fill"));
        break;
    case Look::idle:
        break;
    }
    return statusSymbol.isEmpty() ? main : withStatus(main, statusSymbol);
}

} // namespace ostrane
