#pragma once

#include <QAbstractListModel>
#include <QDate>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace ostrane {

/// One month of a date picker as a grid: six weeks of seven days from Sunday, always 42 cells,
/// each knowing its day number, whether it lies in the month shown, is the chosen day, is today
/// and may be chosen (none before `earliest`). The month shown moves with the arrows and with
/// every new chosen day; typed dates are read by `readDay`. A choice goes out through `picked`:
/// the owner stores it and sets `selected` back. Main thread.
class MonthGrid : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    /// The chosen day; the grid shows its month when it changes.
    Q_PROPERTY(QDate selected READ selected WRITE setSelected NOTIFY selectedChanged)
    /// No day before this one can be chosen; none when invalid.
    Q_PROPERTY(QDate earliest READ earliest WRITE setEarliest NOTIFY earliestChanged)
    /// The day marked as today; the current date unless a test sets one.
    Q_PROPERTY(QDate today READ today WRITE setToday NOTIFY todayChanged)
    /// "January 2030".
    Q_PROPERTY(QString title READ title NOTIFY monthChanged)
    Q_PROPERTY(bool canShowPrevious READ canShowPrevious NOTIFY monthChanged)
    /// "Su" … "Sa", the grid's column heads.
    Q_PROPERTY(QStringList weekdays READ weekdays CONSTANT)
    /// The chosen day as the field shows it ("Jan 5, 2030").
    Q_PROPERTY(QString selectedText READ selectedText NOTIFY selectedChanged)

public:
    enum Role {
        DayRole = Qt::UserRole + 1,
        DateRole,
        InMonthRole,
        SelectedRole,
        TodayRole,
        EnabledRole,
        AccessibleRole,
    };
    Q_ENUM(Role)

    static constexpr int cellCount = 42;

    explicit MonthGrid(QObject *parent = nullptr);

    QDate selected() const { return m_selected; }
    void setSelected(QDate day);
    QDate earliest() const { return m_earliest; }
    void setEarliest(QDate day);
    QDate today() const { return m_today; }
    void setToday(QDate day);
    /// The first day of the month shown.
    QDate month() const { return m_month; }
    QString title() const;
    bool canShowPrevious() const;
    QStringList weekdays() const;
    QString selectedText() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    /// The day of a cell; invalid outside the grid.
    QDate dayAt(int row) const;
    Q_INVOKABLE void showPreviousMonth();
    Q_INVOKABLE void showNextMonth();
    /// Chooses the day of a cell, when it may be chosen.
    Q_INVOKABLE void pick(int row);
    /// Chooses the day that many days from the chosen one (arrow keys), kept at or after
    /// `earliest`.
    Q_INVOKABLE void step(int days);
    /// Chooses a typed day, when it reads and may be chosen; false otherwise.
    Q_INVOKABLE bool pickText(const QString &text);

    /// A typed day: "1/5/2030", "2030-01-05" or "Jan 5, 2030" (also with a full month name);
    /// invalid when it is none of these. Pure.
    static QDate readDay(const QString &text);

Q_SIGNALS:
    void selectedChanged();
    void earliestChanged();
    void todayChanged();
    void monthChanged();
    /// The user chose a day.
    void picked(QDate day);

private:
    void showMonthOf(QDate day);
    bool allowed(QDate day) const;
    void choose(QDate day);
    void cellsChanged();

    QDate m_selected;
    QDate m_earliest;
    QDate m_today = QDate::currentDate();
    QDate m_month;
};

} // namespace ostrane
