#pragma once

#include <QDateTime>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace ostrane {

/// One opening of a keyboard-driven pop-up menu: its rows, the highlighted row and the
/// type-to-select buffer. Built by a control each time it is pressed and dropped after the menu
/// closes. Main thread.
class PopUpMenuModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("built by the pop-up controls")

    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QVariantList rows READ rowList CONSTANT)
    Q_PROPERTY(QString note READ noteText CONSTANT)
    Q_PROPERTY(bool hasNote READ hasNote CONSTANT)
    /// With this many rows or more the menu scrolls inside a fixed height.
    Q_PROPERTY(bool scrolls READ scrolls CONSTANT)
    /// Id of the highlighted row, -1 for none.
    Q_PROPERTY(int lit READ litId NOTIFY litChanged)

public:
    struct Row {
        int id = 0;
        QString title;
        std::optional<QString> section;
        bool disabled = false;
        bool chosen = false;
        bool action = false;
        QString identifier;
        std::function<void()> perform;
        /// A divider above the row (the first action row has one anyway).
        bool divider = false;
        /// A destructive command: its title shows in the danger colour while enabled.
        bool danger = false;
    };

    /// The keys the menu acts on; everything else selects by typing.
    enum class Key { Down, Up, Escape, Return, Enter, Space, Other };

    static constexpr int scrollingRowCount = 15;

    PopUpMenuModel(QString name, QList<Row> rows, std::optional<QString> note, QObject *parent = nullptr);

    QString name() const { return m_name; }
    const QList<Row> &rows() const { return m_rows; }
    const std::optional<QString> &note() const { return m_note; }
    std::optional<int> lit() const { return m_lit; }
    void setLit(std::optional<int> id);

    /// Closes the menu; the panel sets it when it opens. Does nothing until then.
    void setClose(std::function<void()> close) { m_close = std::move(close); }
    void close() const;

    /// A key-down: the key and the characters it types, ignoring modifiers. True when consumed.
    bool handleKey(Key key, const QString &characters);
    /// A Qt key event's key and text, turned into the above.
    Q_INVOKABLE bool handleQtKey(int qtKey, const QString &text);

    /// The wall clock the type-to-select buffer measures its 1-second pause with.
    void setClock(std::function<QDateTime()> now) { m_now = std::move(now); }

    /// View rules: a section heading above the row; a divider above a row that asks for one
    /// and above the first action row.
    Q_INVOKABLE bool headingAbove(int id) const;
    Q_INVOKABLE bool dividerAbove(int id) const;
    /// Pointer entered a row: it becomes the highlight unless disabled.
    Q_INVOKABLE void hover(int id);
    /// A click on a row: closes the menu, then runs the row, unless disabled.
    Q_INVOKABLE void choose(int id);

    QVariantList rowList() const;
    QString noteText() const { return m_note.value_or(QString()); }
    bool hasNote() const { return m_note.has_value(); }
    bool scrolls() const { return m_rows.size() >= scrollingRowCount; }
    int litId() const { return m_lit.value_or(-1); }

Q_SIGNALS:
    void litChanged();

private:
    QList<int> navigableIds() const;
    const Row *rowWithId(int id) const;
    bool selectByTyping(const QString &characters);

    QString m_name;
    QList<Row> m_rows;
    std::optional<QString> m_note;
    std::optional<int> m_lit;
    std::function<void()> m_close;
    QString m_typed;
    QDateTime m_typedAt;
    std::function<QDateTime()> m_now;
};

} // namespace ostrane
