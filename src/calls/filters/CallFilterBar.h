#pragma once

#include "history/store/CallHistoryStore.h"

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace ostrane {

/// The filter row of the Calls screen: which chips show, what each reads and offers, and what
/// a choice writes into the store's query (date range, direction, extension, company number,
/// "Went through"), plus "More filters", "Clear" and the custom date range. Keeps no copy of
/// the filters: everything is read from the query each time. Choices go to the kit's pop-up as
/// `{value, title, section}` entries. Main thread.
class CallFilterBar : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ostrane::CallHistoryStore *store READ store WRITE setStore NOTIFY changed)
    /// The screen's "More filters" switch.
    Q_PROPERTY(bool moreFilters READ moreFilters WRITE setMoreFilters NOTIFY changed)

    Q_PROPERTY(QString dateChosen READ dateChosen NOTIFY changed)
    Q_PROPERTY(QString dateKey READ dateKey NOTIFY changed)
    Q_PROPERTY(QVariantList dateChoices READ dateChoices NOTIFY changed)
    Q_PROPERTY(QString directionChosen READ directionChosen NOTIFY changed)
    Q_PROPERTY(QString directionKey READ directionKey NOTIFY changed)
    Q_PROPERTY(QVariantList directionChoices READ directionChoices NOTIFY changed)
    Q_PROPERTY(bool showsExtension READ showsExtension NOTIFY changed)
    Q_PROPERTY(QString extensionChosen READ extensionChosen NOTIFY changed)
    Q_PROPERTY(QString extensionKey READ extensionKey NOTIFY changed)
    Q_PROPERTY(QVariantList extensionChoices READ extensionChoices NOTIFY changed)
    Q_PROPERTY(bool showsMoreFilters READ showsMoreFilters NOTIFY changed)
    Q_PROPERTY(bool expanded READ expanded NOTIFY changed)
    Q_PROPERTY(bool showsNumber READ showsNumber NOTIFY changed)
    Q_PROPERTY(QString numberChosen READ numberChosen NOTIFY changed)
    Q_PROPERTY(QString numberKey READ numberKey NOTIFY changed)
    Q_PROPERTY(QVariantList numberChoices READ numberChoices NOTIFY changed)
    Q_PROPERTY(bool showsThrough READ showsThrough NOTIFY changed)
    Q_PROPERTY(QString throughChosen READ throughChosen NOTIFY changed)
    Q_PROPERTY(QString throughKey READ throughKey NOTIFY changed)
    Q_PROPERTY(QVariantList throughChoices READ throughChoices NOTIFY changed)
    Q_PROPERTY(bool showsClear READ showsClear NOTIFY changed)
    /// The days edited in the custom-range popover.
    Q_PROPERTY(QDate firstDay READ firstDay WRITE setFirstDay NOTIFY rangeChanged)
    Q_PROPERTY(QDate lastDay READ lastDay WRITE setLastDay NOTIFY rangeChanged)
    Q_PROPERTY(bool choosingDates READ choosingDates WRITE setChoosingDates NOTIFY rangeChanged)

public:
    explicit CallFilterBar(QObject *parent = nullptr);
    ~CallFilterBar() override;

    CallHistoryStore *store() const { return m_store; }
    void setStore(CallHistoryStore *store);
    bool moreFilters() const { return m_moreFilters; }
    void setMoreFilters(bool on);
    /// The clock the date chip reads; the present moment unless a test sets one.
    void setNow(std::optional<QDateTime> now)
    {
        m_now = std::move(now);
        Q_EMIT changed();
    }

    QString dateChosen() const;
    /// "all", a preset's raw text, or "custom".
    QString dateKey() const;
    QVariantList dateChoices() const;
    QString directionChosen() const;
    /// "" for every direction, else the direction's raw text.
    QString directionKey() const;
    QVariantList directionChoices() const;
    bool showsExtension() const;
    QString extensionChosen() const;
    QString extensionKey() const;
    QVariantList extensionChoices() const;
    bool showsMoreFilters() const;
    bool expanded() const;
    bool showsNumber() const;
    QString numberChosen() const;
    QString numberKey() const;
    QVariantList numberChoices() const;
    bool showsThrough() const;
    QString throughChosen() const;
    QString throughKey() const;
    QVariantList throughChoices() const;
    bool showsClear() const;
    QDate firstDay() const { return m_firstDay; }
    void setFirstDay(const QDate &day);
    QDate lastDay() const { return m_lastDay; }
    void setLastDay(const QDate &day);
    bool choosingDates() const { return m_choosingDates; }
    void setChoosingDates(bool choosing);

    Q_INVOKABLE void chooseDate(const QString &key);
    Q_INVOKABLE void chooseDirection(const QString &key);
    Q_INVOKABLE void chooseExtension(const QString &number);
    Q_INVOKABLE void chooseNumber(const QString &number);
    Q_INVOKABLE void chooseThrough(const QString &key);
    Q_INVOKABLE void toggleMoreFilters() { setMoreFilters(!m_moreFilters); }
    /// Drops dates, direction, extension, numbers and "Went through" in one change.
    Q_INVOKABLE void clear();
    /// Opens the custom range at the range in force, or at today.
    Q_INVOKABLE void openCustomRange();
    /// Applies the days of the custom range ("Show").
    Q_INVOKABLE void showRange();

Q_SIGNALS:
    void changed();
    void rangeChanged();

private:
    QDateTime now() const;
    bool numberFlag() const;
    bool throughFlag() const;
    void edit(const std::function<void(CallQuery &)> &change);

    QPointer<CallHistoryStore> m_store;
    bool m_moreFilters = false;
    std::optional<QDateTime> m_now;
    QDate m_firstDay = QDate::currentDate();
    QDate m_lastDay = QDate::currentDate();
    bool m_choosingDates = false;
};

} // namespace ostrane
