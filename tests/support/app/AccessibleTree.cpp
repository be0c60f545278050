/*
 * Finds, waits for and clicks controls of another process by asking for its accessibility tree in
 * blocking D-Bus calls. The constructor connects to the accessibility bus once, and m_ready guards
 * what needs that connection. The waits all run through waitUntil(), which repeats a fresh
 * search() until its condition holds; search(), showing() and seen() share walk(), which asks
 * about one element at a time. Nothing of the tree is kept between searches, so an Element is a
 * copy of how things stood when it was met. Each wait leaves its cost in m_searches, which seen()
 * reports afterwards.
 */
#include "support/app/AccessibleTree.h"

#include "support/app/DisplayDriver.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDebug>
#include <QElapsedTimer>
#include <QPoint>
#include <QQueue>
#include <QTest>

#include <algorithm>
#include <optional>

namespace ostrane::test {

namespace {

const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");
const QString kRoot = QStringLiteral("/org/a11y/atspi/accessible/root");
// The limit of a single call, not of a search: walk() makes up to four calls an element, and a
// wait looks at its own timeout only between searches, so a process slow to answer can hold a wait
// beyond that timeout.
constexpr int kCallMs = 2000;
/// AT-SPI's state bits: has the keyboard, drawn on the screen now, and not hidden.
constexpr int kFocused = 12;
constexpr int kShowing = 25;
constexpr int kVisible = 30;
/// Extents on the screen. (Qt's bridge answers the window's coordinates wrongly for a control in a
/// pop-up: it measures from the pop-up and widens the box by the pop-up's offset, so the search
/// takes screen coordinates and subtracts its top-level window's place itself.)
constexpr uint kScreenCoordinates = 0;
/// A window's tree is large, but not this large: a stop against a tree that never ends.
constexpr int kMostElements = 20000;

// A call that fails or runs out of time comes back as a message of another type than ReplyMessage,
// which is why the readers below test the type before they touch the arguments.
QDBusMessage callOn(const QDBusConnection &bus, const QString &service, const QString &path, const QString &interface,
                    const QString &method, const QVariantList &arguments = {})
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    return bus.call(message, QDBus::Block, kCallMs);
}

QString nameOf(const QDBusConnection &bus, const QString &service, const QString &path)
{
    const QDBusMessage reply = callOn(bus, service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                      QStringLiteral("Get"), {kAccessible, QStringLiteral("Name")});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    // Properties.Get answers with a variant around the value, so it is unwrapped before it becomes
    // text. A failed call gives an empty name, the same as an element without one.
    return reply.arguments().constFirst().value<QDBusVariant>().variant().toString();
}

/// The element's state: whether it shows, and whether it has the keyboard.
struct Shown {
    bool showing = false;
    bool focused = false;
};

Shown stateOf(const QDBusConnection &bus, const QString &service, const QString &path)
{
    const QDBusMessage reply = callOn(bus, service, path, kAccessible, QStringLiteral("GetState"));
    // An element that went away since its parent listed it ends here and counts as not showing, so
    // a search passes it by.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    QList<uint> words;
    reply.arguments().constFirst().value<QDBusArgument>() >> words;
    // The states arrive as 32-bit words: bit 25 is bit 25 of the first word, while a bit 33 would
    // be bit 1 of the second. The size is tested first, so a short answer reads as a state not
    // set.
    const auto has = [&words](int bit) { return words.size() > bit / 32 && (words.at(bit / 32) >> (bit % 32)) & 1U; };
    return {has(kShowing) && has(kVisible), has(kFocused)};
}

QRect extentsOf(const QDBusConnection &bus, const QString &service, const QString &path)
{
    const QDBusMessage reply = callOn(bus, service, path, QStringLiteral("org.a11y.atspi.Component"),
                                      QStringLiteral("GetExtents"), {QVariant::fromValue(kScreenCoordinates)});
    // The null rectangle returned here is empty, and search() and showing() pass over elements
    // with empty extents.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    const QDBusArgument box = reply.arguments().constFirst().value<QDBusArgument>();
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    // The four numbers travel as one D-Bus structure, which has to be opened before they can be
    // read and closed after.
    box.beginStructure();
    box >> x >> y >> width >> height;
    box.endStructure();
    return QRect(x, y, width, height);
}

/// The element's children as (service, path) pairs.
QList<std::pair<QString, QString>> childrenOf(const QDBusConnection &bus, const QString &service, const QString &path)
{
    QList<std::pair<QString, QString>> children;
    const QDBusMessage reply = callOn(bus, service, path, kAccessible, QStringLiteral("GetChildren"));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return children;
    const QDBusArgument list = reply.arguments().constFirst().value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        QString child;
        QDBusObjectPath childPath;
        list.beginStructure();
        // Each child names the connection that owns it, which need not be its parent's; walk()
        // therefore carries the owner along with the path.
        list >> child >> childPath;
        list.endStructure();
        children.append({child, childPath.path()});
    }
    list.endArray();
    return children;
}

} // namespace

QString AccessibleTree::busAddress()
{
    QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                      QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
    // Ten seconds instead of two, as the answer may have to wait until the bus has been started.
    const QDBusReply<QString> address = QDBusConnection::sessionBus().call(ask, QDBus::Block, kCallMs * 5);
    return address.isValid() ? address.value() : QString();
}

AccessibleTree::AccessibleTree(qint64 processId)
    : m_processId(processId)
    , m_bus(QStringLiteral("none"))
{
    // Until here m_bus is only a placeholder, since a QDBusConnection cannot be made without a
    // name. When there is no address it stays that way, and m_ready keeps the other methods from
    // using it.
    const QString address = busAddress();
    if (address.isEmpty()) {
        m_why = QStringLiteral("the session has no accessibility bus");
        return;
    }
    m_bus = QDBusConnection::connectToBus(address, QStringLiteral("ostrane-test-accessibility"));
    m_ready = m_bus.isConnected();
    if (!m_ready)
        m_why = u"the accessibility bus at "_qs + address + u" takes no connection: "_qs + m_bus.lastError().message();
}

QString AccessibleTree::service() const
{
    const QStringList names = m_bus.interface()->registeredServiceNames().value();
    for (const QString &name : names) {
        // Names that begin with a colon are the unique ones the bus gives each connection;
        // well-known names are skipped because they only point at one of these. The first
        // connection that belongs to the process is taken.
        if (name.startsWith(u':') && qint64(m_bus.interface()->servicePid(name).value()) == m_processId)
            return name;
    }
    return {};
}

// The queue makes the walk breadth first: all elements of one depth are met before the next depth
// begins. An element is asked for its state first, so a hidden one costs no further calls unless
// `hiddenToo` is set.
void AccessibleTree::walk(const QString &service, bool hiddenToo, const std::function<bool(const Visit &)> &visit) const
{
    // Each element waits with the screen place of its top-level window and its depth.
    struct Waiting {
        QString owner;
        QString path;
        // Empty for the root and for the top-level windows below it, which is how the walk
        // recognises a top-level window.
        std::optional<QPoint> window;
        int depth = 0;
    };
    QQueue<Waiting> waiting;
    waiting.enqueue({service, kRoot, {}, 0});
    int seen = 0;
    while (!waiting.isEmpty() && ++seen < kMostElements) {
        const auto [owner, path, origin, depth] = waiting.dequeue();
        // The root stands for the application and has no place on the screen. It is taken as
        // showing so that its children are opened, and it is never handed to `visit`.
        const Shown state = path == kRoot ? Shown{true, false} : stateOf(m_bus, owner, path);
        if (!state.showing && !hiddenToo)
            continue;
        std::optional<QPoint> window = origin;
        if (path != kRoot) {
            const QRect onScreen = extentsOf(m_bus, owner, path);
            // A top-level window sets the origin, and everything below it inherits that origin
            // through the queue. With a window at 100,50 a button at 140,90 on the screen gets the
            // place 40,40, and the window itself gets 0,0.
            if (!window)
                window = onScreen.topLeft();
            const Element element{nameOf(m_bus, owner, path), onScreen.translated(-*window), state.focused};
            // True ends the whole walk, not just this branch.
            if (visit({element, depth, state.showing}))
                return;
        }
        // What is hidden is met, but not opened.
        if (!state.showing)
            continue;
        for (const auto &[childOwner, childPath] : childrenOf(m_bus, owner, path))
            waiting.enqueue({childOwner, childPath, window, depth + 1});
    }
}

AccessibleTree::Element AccessibleTree::search(const QString &service, const Match &match, bool last) const
{
    Element found;
    walk(service, false, [&](const Visit &at) {
        // Elements without an area are never found, so an Element with empty extents can stand for
        // "nothing found" in the waits.
        if (at.element.extents.isEmpty() || !match(at.element))
            return false;
        found = at.element;
        // With `last` the walk goes on and each later match overwrites `found`, which leaves the
        // deepest one met.
        return !last;
    });
    return found;
}

QList<AccessibleTree::Element> AccessibleTree::showing(const Match &match) const
{
    QList<Element> found;
    // service() uses the bus's interface without a test of its own, so it must not be called
    // before m_ready holds.
    const QString owner = m_ready ? service() : QString();
    if (!owner.isEmpty()) {
        walk(owner, false, [&](const Visit &at) {
            if (!at.element.extents.isEmpty() && match(at.element))
                found.append(at.element);
            return false;
        });
    }
    return found;
}

AccessibleTree::Element AccessibleTree::waitUntil(const Match &find, bool last, const Match &done, int timeoutMs)
{
    Element found;
    // Reset before the early return, so that seen() never reports the searches of an earlier wait.
    m_searches = {};
    if (!m_ready)
        return found;
    QElapsedTimer waited;
    waited.start();
    // Not found in time: what was found last says so.
    (void)QTest::qWaitFor(
        [&] {
            QElapsedTimer searching;
            searching.start();
            // Looked up again in every round, because a process just started may join the bus only
            // after the wait has begun.
            const QString owner = service();
            // `found` is replaced even when nothing matches, so a control that has gone does not
            // linger from an earlier round.
            found = owner.isEmpty() ? Element{} : search(owner, find, last);
            m_searches.count += 1;
            m_searches.longestMs = std::max(m_searches.longestMs, searching.elapsed());
            return done(found);
        },
        timeoutMs);
    m_searches.waitedMs = waited.elapsed();
    return found;
}

AccessibleTree::Element AccessibleTree::waitFor(const Match &match, int timeoutMs)
{
    return waitUntil(
        match, false, [](const Element &found) { return !found.extents.isEmpty(); }, timeoutMs);
}

bool AccessibleTree::waitForNone(const Match &match, int timeoutMs)
{
    // Without m_ready the wait returns an empty element at once, which would pass for "gone"; the
    // test turns that into false.
    return m_ready
        && waitUntil(
               match, false, [](const Element &found) { return found.extents.isEmpty(); }, timeoutMs)
               .extents.isEmpty();
}

bool AccessibleTree::click(quint64 window, const Match &match, int timeoutMs)
{
    const QRect place = waitFor(match, timeoutMs).extents;
    if (place.isEmpty()) {
        // A failure message is cut short: the tree goes to the log whole.
        qWarning().noquote() << "nothing to click in" << seen();
        return false;
    }
    // The extents are already relative to the top-level window, as the click expects. A control at
    // 40,40 of 100x20 is clicked at 89,49, since QRect::center() rounds down.
    return DisplayDriver::click(window, place.center().x(), place.center().y());
}

QString AccessibleTree::seen() const
{
    QString said = u"%1 searches in %2 ms, the longest %3 ms; the tree now:"_qs.arg(m_searches.count)
                       .arg(m_searches.waitedMs)
                       .arg(m_searches.longestMs);
    const QString owner = m_ready ? service() : QString();
    if (owner.isEmpty())
        return said + u" (the process is not on the accessibility bus)"_qs;
    // Walks the tree afresh, so it may differ from what the last search saw. An element at depth 2
    // is indented by four spaces and reads like: "Save" 40,40 100x20 focused.
    walk(owner, true, [&said](const Visit &at) {
        const QRect &box = at.element.extents;
        said += u'\n' + QString(qsizetype(at.depth) * 2, u' ') + u'"' + at.element.name + u"\" "_qs
            + (at.showing ? u"%1,%2 %3x%4"_qs.arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height())
                          : u"hidden"_qs)
            + (at.element.focused ? u" focused"_qs : QString());
        return false;
    });
    return said;
}

AccessibleTree::Match AccessibleTree::named(const QString &start, const QString &end)
{
    return [start, end](const Element &element) {
        // Start and end may overlap: a name "Call" fits named("Call", "Call").
        return element.name.startsWith(start) && (end.isEmpty() || element.name.endsWith(end));
    };
}

AccessibleTree::Match AccessibleTree::exactly(const QString &name)
{
    return [name](const Element &element) { return element.name == name; };
}

AccessibleTree::Match AccessibleTree::within(const Element &outer, const Match &match)
{
    // Goes by place alone, not by parentage: a row at 0,100 of 400x30 takes a button at 360,105 of
    // 30x20. `outer` is copied when the matcher is made, so it has to be found again if the row
    // moves.
    return [outer, match](const Element &element) { return outer.extents.contains(element.extents) && match(element); };
}

// The search looks for the focus alone and `match` only decides when to stop. Were `match` part of
// the search, a timeout could not tell which element held the keyboard instead.
AccessibleTree::Element AccessibleTree::waitForFocus(const Match &match, int timeoutMs)
{
    // Every focus scope around the control reports the keyboard too: the control is the
    // innermost, the last one breadth first.
    return waitUntil([](const Element &element) { return element.focused; }, true,
                     [&match](const Element &found) { return found.focused && match(found); }, timeoutMs);
}

} // namespace ostrane::test
