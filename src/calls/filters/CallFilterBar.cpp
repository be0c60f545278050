/*
 * Turns the store's query into chip texts, keys and choice lists, and turns a chosen key back into
 * a query change. The reading methods go to the store at each call and give a plain answer when
 * there is none. Choices are written through edit(), which hands a changed copy of the query to
 * the store; the store's signals, hooked up in setStore(), then lead to changed(). The custom
 * range differs: its two days are edited here and reach the query when showRange() runs.
 */
#include "calls/filters/CallFilterBar.h"

#include "foundation/core/Follow.h"
#include "history/words/CallSummary.h"

#include <QVariantMap>

namespace ostrane {

namespace {

// The section key is left out when empty; of the callers here, throughChoices() alone passes one.
QVariantMap choice(const QString &value, const QString &title, const QString &section = {})
{
    QVariantMap entry{{QStringLiteral("value"), value}, {QStringLiteral("title"), title}};
    if (!section.isEmpty())
        entry.insert(QStringLiteral("section"), section);
    return entry;
}

QString presetTitle(CallDates::Preset preset)
{
    switch (preset) {
    case CallDates::Preset::today:
        return QStringLiteral("Today");
    case CallDates::Preset::yesterday:
        return QStringLiteral("Yesterday");
    case CallDates::Preset::thisWeek:
        return QStringLiteral("This week");
    case CallDates::Preset::lastWeek:
        return QStringLiteral("Last week");
    case CallDates::Preset::thisMonth:
        return QStringLiteral("This month");
    case CallDates::Preset::lastMonth:
        return QStringLiteral("Last month");
    case CallDates::Preset::last3Months:
        return QStringLiteral("Last 3 months");
    }
    // With no default case above, a compiler that checks enum switches can point out a preset
    // added without a title. This return covers a value outside the cases.
    return {};
}

QString directionTitle(CallDirection direction)
{
    switch (direction) {
    case CallDirection::inbound:
        return QStringLiteral("Incoming");
    case CallDirection::outbound:
        return QStringLiteral("Outgoing");
    case CallDirection::local:
        return QStringLiteral("Internal");
    }
    return {};
}

// Besides the store, the options may be missing, and so may the numbers inside them. Each case
// gives an empty list, so callers can take its size or loop without a check.
QList<CallOptions::Number> companyNumbers(const CallHistoryStore *store)
{
    if (!store)
        return {};
    const auto &options = store->options();
    return options ? options->numbers.value_or(QList<CallOptions::Number>{}) : QList<CallOptions::Number>{};
}

QList<CallOptions::Line> extensionLines(const CallHistoryStore *store)
{
    if (!store)
        return {};
    const auto &options = store->options();
    return options ? options->extensions : QList<CallOptions::Line>{};
}

std::optional<CallDirection> directionOf(const CallHistoryStore *store)
{
    return store ? store->query().direction : std::nullopt;
}

} // namespace

CallFilterBar::CallFilterBar(QObject *parent)
    : QObject(parent)
{
}

CallFilterBar::~CallFilterBar() = default;

void CallFilterBar::setStore(CallHistoryStore *store)
{
    // The chips draw on the query, the options (numbers and extensions) and the places, so a
    // change in any of the three has to reach changed().
    if (!follow(m_store, store, this, &CallFilterBar::changed, &CallHistoryStore::queryChanged,
                &CallHistoryStore::optionsChanged, &CallHistoryStore::placesChanged))
        return;
    Q_EMIT changed();
}

void CallFilterBar::setMoreFilters(bool on)
{
    if (m_moreFilters == on)
        return;
    m_moreFilters = on;
    Q_EMIT changed();
}

QDateTime CallFilterBar::now() const
{
    // The moment is in UTC. Callers pass the store's zone beside it or convert before taking a
    // date, since the two dates can differ: 01:00 UTC on 5 January is still 4 January in New York.
    return m_now.value_or(QDateTime::currentDateTimeUtc());
}

// Works on a copy, so the store gets the finished query in one setQuery() call however many fields
// the change touches. Without a store the change is not run at all.
void CallFilterBar::edit(const std::function<void(CallQuery &)> &change)
{
    if (!m_store)
        return;
    CallQuery query = m_store->query();
    change(query);
    m_store->setQuery(std::move(query));
}

// ---- date --------------------------------------------------------------------------------------

QString CallFilterBar::dateKey() const
{
    if (!m_store || !m_store->query().dates)
        return QStringLiteral("all");
    const CallDates &dates = *m_store->query().dates;
    // The key is found by building each preset for the present moment and comparing, so the answer
    // can change with the clock while the query stays the same. If two presets gave equal ranges,
    // the first one listed would win.
    for (const CallDates::Preset preset : allCases<CallDates::Preset>()) {
        if (CallDates::preset(preset, now(), m_store->zone()) == dates)
            return rawValue(preset);
    }
    return QStringLiteral("custom");
}

QString CallFilterBar::dateChosen() const
{
    if (!m_store || !m_store->query().dates)
        return {};
    return m_store->query().dates->label(now(), m_store->zone());
}

QVariantList CallFilterBar::dateChoices() const
{
    QVariantList choices;
    const bool dated = m_store && m_store->query().dates;
    // "All dates" is offered just while a range is set, as the way to lift it. With no range
    // dateKey() is still "all", though no entry carries that key.
    if (dated)
        choices << choice(QStringLiteral("all"), QStringLiteral("All dates"));
    for (const CallDates::Preset preset : allCases<CallDates::Preset>())
        choices << choice(rawValue(preset), presetTitle(preset));
    // A range that matches no preset gets an entry of its own, so that the key in force is found
    // among the choices.
    if (dateKey() == u"custom")
        choices << choice(QStringLiteral("custom"), dateChosen());
    return choices;
}

void CallFilterBar::chooseDate(const QString &key)
{
    if (!m_store)
        return;
    // A key that is neither "all" nor a preset's raw text passes both branches and leaves the
    // query alone.
    if (key == u"all") {
        edit([](CallQuery &query) { query.dates.reset(); });
    } else if (const auto preset = fromRawValue<CallDates::Preset>(key)) {
        const CallDates dates = CallDates::preset(*preset, now(), m_store->zone());
        edit([&](CallQuery &query) { query.dates = dates; });
    }
}

void CallFilterBar::openCustomRange()
{
    // Empty when there is no store, no range, or a range that parseDay() gives no days for; both
    // ends then start at today.
    const auto days =
        m_store && m_store->query().dates ? m_store->query().dates->parseDay(m_store->zone()) : std::nullopt;
    const QTimeZone zone = m_store ? m_store->zone() : QTimeZone::systemTimeZone();
    m_firstDay = days ? days->first.toTimeZone(zone).date() : now().toTimeZone(zone).date();
    m_lastDay = days ? days->last.toTimeZone(zone).date() : now().toTimeZone(zone).date();
    // The fields are set directly and not through their setters, so that a single rangeChanged()
    // goes out with all three in place.
    m_choosingDates = true;
    Q_EMIT rangeChanged();
}

void CallFilterBar::showRange()
{
    if (m_store) {
        const QTimeZone zone = m_store->zone();
        // Noon stands for the day: in zones where a clock change skips midnight, a time of 00:00
        // might not exist on that date.
        const CallDates dates = CallDates::custom(QDateTime(m_firstDay, QTime(12, 0), zone),
                                                  QDateTime(m_lastDay, QTime(12, 0), zone), zone);
        edit([&](CallQuery &query) { query.dates = dates; });
    }
    setChoosingDates(false);
}

// Changes only the day being edited. The chips read the query, which is untouched until
// showRange(), so rangeChanged() is enough and changed() is not needed.
void CallFilterBar::setFirstDay(const QDate &day)
{
    if (m_firstDay == day)
        return;
    m_firstDay = day;
    Q_EMIT rangeChanged();
}

void CallFilterBar::setLastDay(const QDate &day)
{
    if (m_lastDay == day)
        return;
    m_lastDay = day;
    Q_EMIT rangeChanged();
}

void CallFilterBar::setChoosingDates(bool choosing)
{
    if (m_choosingDates == choosing)
        return;
    m_choosingDates = choosing;
    Q_EMIT rangeChanged();
}

// ---- direction and extension -------------------------------------------------------------------

QString CallFilterBar::directionKey() const
{
    const auto direction = directionOf(m_store);
    // The empty key equals that of the "Every direction" entry in directionChoices(), so the two
    // match when no direction is set.
    return direction ? rawValue(*direction) : QString();
}

QString CallFilterBar::directionChosen() const
{
    const auto direction = directionOf(m_store);
    return direction ? directionTitle(*direction) : QString();
}

QVariantList CallFilterBar::directionChoices() const
{
    QVariantList choices{choice(QString(), QStringLiteral("Every direction"))};
    const auto current = m_store ? m_store->query().direction : std::nullopt;
    for (const CallDirection direction : callDirectionChoices(extensionLines(m_store).size(), current))
        choices << choice(rawValue(direction), directionTitle(direction));
    return choices;
}

void CallFilterBar::chooseDirection(const QString &key)
{
    // The empty key of "Every direction" is no direction's raw text, so it reads as no value and
    // lifts the filter. An unknown key does the same here, whereas chooseDate() ignores one.
    const auto direction = fromRawValue<CallDirection>(key);
    edit([&](CallQuery &query) { query.direction = direction; });
}

bool CallFilterBar::showsExtension() const
{
    // A single extension leaves nothing to choose between, and the chip also stays away while the
    // query's `mine` is set.
    return extensionLines(m_store).size() >= 2 && m_store && !m_store->query().mine;
}

QString CallFilterBar::extensionKey() const
{
    return m_store ? m_store->query().extensionNumber : QString();
}

QString CallFilterBar::extensionChosen() const
{
    return extensionKey();
}

QVariantList CallFilterBar::extensionChoices() const
{
    QVariantList choices{choice(QString(), QStringLiteral("Every extension"))};
    for (const CallOptions::Line &line : extensionLines(m_store)) {
        // A name that is empty or repeats the number adds nothing: such a line reads "Ext 101",
        // while one with a real name reads "101 · Front desk".
        const bool named = !line.name.isEmpty() && line.name != line.number;
        choices << choice(line.number, named ? line.number + u" · "_qs + line.name : u"Ext "_qs + line.number);
    }
    return choices;
}

void CallFilterBar::chooseExtension(const QString &number)
{
    edit([&](CallQuery &query) { query.extensionNumber = number; });
}

// ---- more filters: company number and "Went through" -------------------------------------------

bool CallFilterBar::numberFlag() const
{
    // One number alone leaves nothing to choose, but a number already in the query keeps the chip
    // available, so that the filter can be seen and lifted.
    return companyNumbers(m_store).size() > 1 || (m_store && !m_store->query().numbers.isEmpty());
}

bool CallFilterBar::throughFlag() const
{
    // As with numbers, a place already in the query counts even when the list of places is empty.
    return m_store && (!m_store->places().isEmpty() || !m_store->query().through.isEmpty());
}

bool CallFilterBar::showsMoreFilters() const
{
    return numberFlag() || throughFlag();
}

bool CallFilterBar::expanded() const
{
    // A filter in force overrides the switch, so a number or place that narrows the list stays in
    // view with "More filters" off.
    return m_moreFilters || (m_store && (!m_store->query().numbers.isEmpty() || !m_store->query().through.isEmpty()));
}

bool CallFilterBar::showsNumber() const
{
    return numberFlag() && expanded();
}

QString CallFilterBar::numberKey() const
{
    // The query can hold several numbers but the chip deals in one: the first is shown, and
    // chooseNumber() replaces the whole list with one number or none.
    return m_store && !m_store->query().numbers.isEmpty() ? m_store->query().numbers.constFirst() : QString();
}

QString CallFilterBar::numberChosen() const
{
    const QString number = numberKey();
    return number.isEmpty() ? QString() : CallSummary::displayNumber(number, companyNumbers(m_store));
}

QVariantList CallFilterBar::numberChoices() const
{
    QVariantList choices{choice(QString(), QStringLiteral("Every number"))};
    const QList<CallOptions::Number> numbers = companyNumbers(m_store);
    for (const CallOptions::Number &number : numbers)
        choices << choice(number.number, CallSummary::displayNumber(number.number, numbers));
    return choices;
}

void CallFilterBar::chooseNumber(const QString &number)
{
    edit([&](CallQuery &query) { query.numbers = number.isEmpty() ? QList<QString>{} : QList<QString>{number}; });
}

bool CallFilterBar::showsThrough() const
{
    return throughFlag() && expanded();
}

QString CallFilterBar::throughKey() const
{
    return m_store ? m_store->query().through : QString();
}

QString CallFilterBar::throughChosen() const
{
    const QString key = throughKey();
    // A null store gives an empty key, so this return also keeps the loop below from using a null
    // m_store.
    if (key.isEmpty())
        return {};
    for (const PlaceGroup &group : m_store->places())
        for (const RoutingEntry &entry : group.entries)
            if (entry.key() == key)
                return entry.name;
    // The query names a place that no group holds, so the filter is in force but has no name to
    // show. An empty list of places leads here as well.
    return QStringLiteral("Removed");
}

QVariantList CallFilterBar::throughChoices() const
{
    QVariantList choices{choice(QString(), QStringLiteral("Anywhere"))};
    if (m_store)
        for (const PlaceGroup &group : m_store->places())
            for (const RoutingEntry &entry : group.entries)
                choices << choice(entry.key(), entry.name, group.title);
    return choices;
}

void CallFilterBar::chooseThrough(const QString &key)
{
    edit([&](CallQuery &query) { query.through = key; });
}

// ---- clear ---------------------------------------------------------------------------------------

bool CallFilterBar::showsClear() const
{
    return m_store && m_store->query().hasExtraFilters();
}

void CallFilterBar::clear()
{
    // The other query fields, such as `mine`, keep their values, and so does the "More filters"
    // switch.
    edit([](CallQuery &query) {
        query.dates.reset();
        query.direction.reset();
        query.extensionNumber.clear();
        query.numbers.clear();
        query.through.clear();
    });
}

} // namespace ostrane
