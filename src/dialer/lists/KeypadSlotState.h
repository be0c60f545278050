#pragma once

#include "dialer/lists/DialerEntriesModel.h"
#include "dialer/store/DialerListsStore.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace ostrane {

/// The slot above the dial keypad: the best match of the typed text, the count of the others
/// and, for the list of every match, all of them. Main thread.
///
///   KeypadSlotState { id: slot; store: field.store; text: field.text }
///   KeypadSlot { state: slot }
class KeypadSlotState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ostrane::DialerListsStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    /// Every match, the best first.
    Q_PROPERTY(ostrane::DialerEntriesModel *matches READ matches CONSTANT)
    /// The best match alone, as one row.
    Q_PROPERTY(ostrane::DialerEntriesModel *best READ best CONSTANT)
    Q_PROPERTY(bool hasMatch READ hasMatch NOTIFY bestChanged)
    /// "4 more…"; empty with fewer than two matches.
    Q_PROPERTY(QString moreText READ moreText NOTIFY bestChanged)
    Q_PROPERTY(QString bestNumber READ bestNumber NOTIFY bestChanged)
    /// "Call " + title.
    Q_PROPERTY(QString bestHelp READ bestHelp NOTIFY bestChanged)
    /// "Call " + title, and ", " + detail when there is one.
    Q_PROPERTY(QString bestAccessibleName READ bestAccessibleName NOTIFY bestChanged)

public:
    explicit KeypadSlotState(QObject *parent = nullptr);

    DialerListsStore *store() const { return m_store; }
    void setStore(DialerListsStore *store);
    const QString &text() const { return m_text; }
    void setText(const QString &text);
    DialerEntriesModel *matches() { return &m_matches; }
    DialerEntriesModel *best() { return &m_best; }

    bool hasMatch() const { return m_matches.count() > 0; }
    QString moreText() const;
    QString bestNumber() const;
    QString bestHelp() const;
    QString bestAccessibleName() const;

    /// Calls the match of that row (0 is the best).
    Q_INVOKABLE void call(int row);

Q_SIGNALS:
    void storeChanged();
    void textChanged();
    void bestChanged();
    void entryCalled(const ostrane::Dialer::Entry &entry);

private:
    void refresh();

    QPointer<DialerListsStore> m_store;
    QString m_text;
    DialerEntriesModel m_matches;
    DialerEntriesModel m_best;
};

} // namespace ostrane
