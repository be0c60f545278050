/*
 * Works out a fixed grid of cells from one stored date, the first of the month shown; data()
 * computes each cell through dayAt() when asked. pick(), step() and pickText() all end in
 * choose(), which refuses days before the earliest, then calls setSelected() and emits picked().
 * setSelected() itself checks only that the day is valid and new. Rows are not added or removed,
 * so a change of month or marks is announced through cellsChanged().
 */
#include "calls/filters/MonthGrid.h"

#include <QLocale>

#include <array>

namespace ostrane {

namespace {

/// The grid's words are the application's own English ones.
QLocale monthGridLocale()
{
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

} // namespace

// m_month is built from m_selected, which works because m_selected is declared before it in the
// class; that order has to stay.
MonthGrid::MonthGrid(QObject *parent)
    : QAbstractListModel(parent)
    , m_selected(QDate::currentDate())
    , m_month(m_selected.year(), m_selected.month(), 1)
{
}

void MonthGrid::setSelected(QDate day)
{
    if (!day.isValid() || m_selected == day)
        return;
    m_selected = day;
    showMonthOf(day);
    cellsChanged();
    Q_EMIT selectedChanged();
}

void MonthGrid::setEarliest(QDate day)
{
    if (m_earliest == day)
        return;
    m_earliest = day;
    cellsChanged();
    Q_EMIT earliestChanged();
    // The month stays the same, but canShowPrevious depends on the earliest day and has
    // monthChanged() as its notifier.
    Q_EMIT monthChanged();
}

void MonthGrid::setToday(QDate day)
{
    if (m_today == day)
        return;
    m_today = day;
    cellsChanged();
    Q_EMIT todayChanged();
}

QString MonthGrid::title() const
{
    return monthGridLocale().toString(m_month, u"MMMM yyyy"_qs);
}

bool MonthGrid::canShowPrevious() const
{
    // m_month is the 1st of its month: with 10 March as the earliest day, March gives false and
    // April gives true.
    return !m_earliest.isValid() || m_month > m_earliest;
}

QStringList MonthGrid::weekdays() const
{
    return {u"Su"_qs, u"Mo"_qs, u"Tu"_qs, u"We"_qs, u"Th"_qs, u"Fr"_qs, u"Sa"_qs};
}

QString MonthGrid::selectedText() const
{
    return monthGridLocale().toString(m_selected, u"MMM d, yyyy"_qs);
}

int MonthGrid::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : cellCount;
}

QDate MonthGrid::dayAt(int row) const
{
    if (row < 0 || row >= cellCount)
        return {};
    // Sunday is 7 in Qt's numbering: the grid starts on the Sunday on or before the 1st.
    const int lead = m_month.dayOfWeek() % 7;
    // If the 1st is a Wednesday, lead is 3 and row 3 is the 1st. If it is a Sunday, 7 % 7 is 0 and
    // row 0 is the 1st.
    return m_month.addDays(row - lead);
}

QVariant MonthGrid::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const QDate day = dayAt(index.row());
    switch (role) {
    case DayRole:
        return day.day();
    case DateRole:
        return day;
    case InMonthRole:
        // The year need not be compared, as 42 days cannot reach the same month of another year.
        return day.month() == m_month.month();
    case SelectedRole:
        return day == m_selected;
    case TodayRole:
        return day == m_today;
    case EnabledRole:
        return allowed(day);
    case AccessibleRole:
        return monthGridLocale().toString(day, u"dddd, MMMM d, yyyy"_qs);
    default:
        return {};
    }
}

QHash<int, QByteArray> MonthGrid::roleNames() const
{
    return {
        {DayRole, "day"},     {DateRole, "date"},         {InMonthRole, "inMonth"},          {SelectedRole, "selected"},
        {TodayRole, "today"}, {EnabledRole, "available"}, {AccessibleRole, "accessibleName"}};
}

void MonthGrid::showPreviousMonth()
{
    if (canShowPrevious())
        showMonthOf(m_month.addMonths(-1));
    cellsChanged();
}

void MonthGrid::showNextMonth()
{
    showMonthOf(m_month.addMonths(1));
    cellsChanged();
}

void MonthGrid::pick(int row)
{
    choose(dayAt(row));
}

void MonthGrid::step(int days)
{
    QDate day = m_selected.addDays(days);
    // A step past the limit lands on it instead of being refused: from the 8th with the 5th as
    // earliest, -7 gives the 5th.
    if (m_earliest.isValid() && day < m_earliest)
        day = m_earliest;
    choose(day);
}

bool MonthGrid::pickText(const QString &text)
{
    const QDate day = readDay(text);
    // Unreadable text comes back as an invalid date, which allowed() refuses too, so one test
    // covers both cases.
    if (!allowed(day))
        return false;
    choose(day);
    return true;
}

QDate MonthGrid::readDay(const QString &text)
{
    const QString typed = text.simplified();
    static const std::array<QString, 5> formats{u"M/d/yyyy"_qs, u"yyyy-MM-dd"_qs, u"MMM d, yyyy"_qs, u"MMMM d, yyyy"_qs,
                                                u"MMM d yyyy"_qs};
    for (const QString &format : formats) {
        const QDate day = monthGridLocale().toDate(typed, format);
        if (day.isValid())
            return day;
    }
    return {};
}

void MonthGrid::showMonthOf(QDate day)
{
    const QDate first(day.year(), day.month(), 1);
    if (first == m_month)
        return;
    m_month = first;
    Q_EMIT monthChanged();
}

bool MonthGrid::allowed(QDate day) const
{
    return day.isValid() && (!m_earliest.isValid() || day >= m_earliest);
}

void MonthGrid::choose(QDate day)
{
    if (!allowed(day))
        return;
    // Does nothing when the day is already chosen, yet picked() still goes out, so the owner hears
    // of a repeated choice.
    setSelected(day);
    Q_EMIT picked(day);
}

void MonthGrid::cellsChanged()
{
    Q_EMIT dataChanged(index(0), index(cellCount - 1));
}

} // namespace ostrane
