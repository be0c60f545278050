/*
 * Keeps a menu's highlight and turns keys, hovering and clicks into highlight moves or row
 * actions. Keys enter through handleQtKey, which maps Qt's codes for handleKey; text that is not a
 * menu key goes on to selectByTyping. Activating a row closes the menu before the row's action
 * runs. The heading and divider rules need row ids to be list positions starting at 0.
 */
#include "ui/popup/PopUpMenuModel.h"

#include "foundation/core/AssignIfChanged.h"

namespace ostrane {

PopUpMenuModel::PopUpMenuModel(QString name, QList<Row> rows, std::optional<QString> note, QObject *parent)
    : QObject(parent)
    , m_name(std::move(name))
    , m_rows(std::move(rows))
    , m_note(std::move(note))
    , m_now([] { return QDateTime::currentDateTimeUtc(); })
{
}

void PopUpMenuModel::setLit(std::optional<int> id)
{
    if (assignIfChanged(m_lit, id))
        Q_EMIT litChanged();
}

void PopUpMenuModel::close() const
{
    if (m_close)
        m_close();
}

QList<int> PopUpMenuModel::navigableIds() const
{
    QList<int> ids;
    for (const Row &row : m_rows) {
        if (!row.disabled)
            ids << row.id;
    }
    return ids;
}

const PopUpMenuModel::Row *PopUpMenuModel::rowWithId(int id) const
{
    for (const Row &row : m_rows) {
        if (row.id == id)
            return &row;
    }
    return nullptr;
}

bool PopUpMenuModel::handleKey(Key key, const QString &characters)
{
    switch (key) {
    case Key::Down:
    case Key::Up: {
        const QList<int> ids = navigableIds();
        if (ids.isEmpty())
            return true;
        const bool down = key == Key::Down;
        const qsizetype at = m_lit ? ids.indexOf(*m_lit) : -1;
        const qsizetype n = ids.size();
        // A negative index means no highlight, or one on a row that cannot be navigated to; Down
        // then starts at the top and Up at the bottom. Otherwise the move wraps: with ids 0, 2 and
        // 3, Down from 3 gives (2 + 1) % 3 = 0, so id 0, and Up from 0 gives (0 - 1 + 3) % 3 = 2,
        // so id 3. Adding n keeps the remainder from being negative.
        if (at < 0)
            setLit(down ? ids.first() : ids.last());
        else
            setLit(ids[down ? (at + 1) % n : (at - 1 + n) % n]);
        return true;
    }
    case Key::Escape:
        close();
        return true;
    case Key::Return:
    case Key::Enter:
    case Key::Space:
        if (m_lit) {
            // setLit takes any id, so the row is looked up and checked again before it runs.
            if (const Row *row = rowWithId(*m_lit); row && !row->disabled) {
                const auto perform = row->perform; // closing may drop the menu and its rows
                close();
                if (perform)
                    perform();
            }
        }
        return true;
    case Key::Other:
        return selectByTyping(characters);
    }
    return false;
}

bool PopUpMenuModel::selectByTyping(const QString &characters)
{
    if (characters.isEmpty())
        return false;
    const QString lowered = characters.toLower();
    // A single character that is neither letter nor digit rejects the whole text, leaving the
    // buffer and its time as they were.
    for (const QChar c : lowered) {
        if (!c.isLetterOrNumber())
            return false;
    }
    const QDateTime now = m_now();
    // The pause runs from the last accepted key, not the first. "d" at 0 ms and "e" at 700 ms make
    // "de", while a key at 1800 ms comes 1100 ms later and starts a new buffer.
    if (m_typedAt.isValid() && m_typedAt.msecsTo(now) < 1000)
        m_typed += lowered;
    else
        m_typed = lowered;
    m_typedAt = now;
    // The first match in list order wins, and action rows are passed over. Without a match the
    // highlight stays put, but the key is still consumed and stays in the buffer.
    for (const Row &row : m_rows) {
        if (!row.disabled && !row.action && row.title.toLower().startsWith(m_typed)) {
            setLit(row.id);
            break;
        }
    }
    return true;
}

bool PopUpMenuModel::handleQtKey(int qtKey, const QString &text)
{
    switch (qtKey) {
    case Qt::Key_Down:
        return handleKey(Key::Down, {});
    case Qt::Key_Up:
        return handleKey(Key::Up, {});
    case Qt::Key_Escape:
        return handleKey(Key::Escape, {});
    case Qt::Key_Return:
        return handleKey(Key::Return, {});
    case Qt::Key_Enter:
        return handleKey(Key::Enter, {});
    case Qt::Key_Space:
        return handleKey(Key::Space, {});
    default:
        break;
    }
    // With Control or Alt held the event's text is a control character or empty; the key still
    // names the letter or digit it was typed on.
    QString characters = text;
    const bool printable = !characters.isEmpty() && characters.front().isPrint();
    // Qt's codes for these keys equal their character codes. Control+A, whose text is U+0001,
    // becomes "A" here and "a" in selectByTyping. Other unprintable keys end up with empty text,
    // which is not consumed.
    if (!printable && ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)))
        characters = QString(QChar(qtKey));
    else if (!printable)
        characters.clear();
    return handleKey(Key::Other, characters);
}

bool PopUpMenuModel::headingAbove(int id) const
{
    const Row *row = rowWithId(id);
    if (!row || !row->section)
        return false;
    if (id == 0)
        return true;
    const Row *previous = rowWithId(id - 1);
    // Sections A, A, B on rows 0 to 2 put headings above rows 0 and 2. A row without a section in
    // between ends the run, so the same section after it gets its heading again.
    return !previous || previous->section != row->section;
}

bool PopUpMenuModel::dividerAbove(int id) const
{
    // A request from row 0 does not count here, as no row lies above it.
    if (const Row *row = rowWithId(id); row && row->divider && id > 0)
        return true;
    // The first action row settles the answer: with choices 0 to 2 and actions 3 and 4, id 3 gives
    // true and id 4 false.
    for (const Row &row : m_rows) {
        if (row.action)
            return row.id == id;
    }
    return false;
}

void PopUpMenuModel::hover(int id)
{
    if (const Row *row = rowWithId(id); row && !row->disabled)
        setLit(id);
}

void PopUpMenuModel::choose(int id)
{
    const Row *row = rowWithId(id);
    if (!row || row->disabled)
        return;
    const auto perform = row->perform;
    // From here on only the local copy is used, because closing may destroy this model along with
    // its rows.
    close();
    if (perform)
        perform();
}

QVariantList PopUpMenuModel::rowList() const
{
    QVariantList list;
    for (const Row &row : m_rows) {
        // An absent section reaches QML as an empty string, so headingAbove is what tells whether
        // a heading belongs there.
        list << QVariantMap{
            {QStringLiteral("id"), row.id},
            {QStringLiteral("title"), row.title},
            {QStringLiteral("section"), row.section.value_or(QString())},
            {QStringLiteral("disabled"), row.disabled},
            {QStringLiteral("chosen"), row.chosen},
            {QStringLiteral("action"), row.action},
            {QStringLiteral("identifier"), row.identifier},
            {QStringLiteral("headingAbove"), headingAbove(row.id)},
            {QStringLiteral("dividerAbove"), dividerAbove(row.id)},
            {QStringLiteral("danger"), row.danger},
        };
    }
    return list;
}

} // namespace ostrane
