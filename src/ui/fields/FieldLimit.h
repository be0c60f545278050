#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

namespace ostrane {

/// Holds a text field (a TextInput or TextEdit: the kit's PlainTextField and TextBox) to at most
/// `maximum` user-perceived characters. A paste is cut to the room it has before it goes in, so
/// a megabyte never reaches the layout or the store; a text that grows past the limit any other
/// way (a binding, a drop, an input method) is cut right after. `cut` is true from a cut until
/// the next edit, and `note` says what happened. Main thread.
class FieldLimit : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *field READ field WRITE setField NOTIFY fieldChanged)
    Q_PROPERTY(int maximum READ maximum WRITE setMaximum NOTIFY maximumChanged)
    Q_PROPERTY(bool cut READ cut NOTIFY cutChanged)
    Q_PROPERTY(QString note READ note NOTIFY maximumChanged)
    /// The limit of a long text (a message, notes): the longest text the app keeps from the server.
    Q_PROPERTY(int longText READ longText CONSTANT)

public:
    /// The limit of a field its screen gives none: a name, a label, an address.
    static constexpr int kPlainMaximum = 200;

    /// What a field keeps of `pasted` put in place of the selection [from, to) of `text`: as many
    /// user-perceived characters as leave the whole within `maximum`.
    static QString fitted(const QString &text, qsizetype from, qsizetype to, const QString &pasted, int maximum);

    explicit FieldLimit(QObject *parent = nullptr);

    QQuickItem *field() const { return m_field; }
    void setField(QQuickItem *field);
    int maximum() const { return m_maximum; }
    void setMaximum(int maximum);
    bool cut() const { return m_cut; }
    QString note() const;
    static int longText();

Q_SIGNALS:
    void fieldChanged();
    void maximumChanged();
    void cutChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private Q_SLOTS:
    /// Any change of the field's text: TextInput and TextEdit share the signal's name, not a type.
    void followText();

private:
    void paste();
    /// The field holds `maximum` characters and nothing is selected: a typed one cannot go in.
    bool full() const;
    void setCut(bool cut);

    QPointer<QQuickItem> m_field;
    int m_maximum = kPlainMaximum;
    bool m_cut = false;
    /// Set while this limit edits the field itself, so its own edit is not taken for the person's.
    bool m_editing = false;
};

} // namespace ostrane
