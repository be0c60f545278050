#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QSet>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <algorithm>
#include <type_traits>
#include <utility>

namespace ostrane {

/// The base of list models whose rows have ids, and the one place a list's change becomes row
/// signals. replaceRows() turns the rows on show into the new ones in place: rows whose id went
/// are removed, new ids inserted, kept rows moved to their new place, and a changed row
/// announces only the roles whose values changed. Runs of neighbouring rows go as one signal (a
/// page appended is one insertion). A view keeps the delegate of every kept row, with its view
/// state (an open confirmation, a running animation), while its words change. Only a change
/// whose runs lie all along a long list (a search that hides most rows, or shows them again)
/// resets the model, as one pass, since each run moves the rows after it. Known to QML as a
/// base type (a subclass names it `ostrane::KeyedListModel`, so the QML tools find it), so a
/// model made in QML reads as a list model. Main thread.
class KeyedListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    using QAbstractListModel::QAbstractListModel;

protected:
    /// Makes `rows`, the list data() reads, equal to `next`. `keyOf(row)` gives a row's id (unique
    /// within each list, hashable). `update(index, shown, next)` makes the shown row at `index`
    /// read as its new version (`next` is const: a list shared with the caller is never copied
    /// whole) and returns the roles whose values changed (none: it reads the same); it is called
    /// for every kept row, in its new place.
    template<typename Row, typename KeyOf, typename Update>
    void replaceRows(QList<Row> &rows, QList<Row> next, KeyOf keyOf, Update update);

    /// For rows that keep one order in every list (`less`, a strict order: the rows a search
    /// shows of one list, in its order), and are the same row wherever neither is less (pointers
    /// into one list): the kept rows are found by one merge of both lists, none hashed, none
    /// moved, none announced as changed.
    template<typename Row, typename Less>
    void replaceOrderedRows(QList<Row> &rows, QList<Row> next, Less less);

    /// For rows with `operator==`, keyed by `keyOf`: a row that differs is replaced and
    /// announces the roles whose data() changed.
    template<typename Row, typename KeyOf>
    void replaceRows(QList<Row> &rows, QList<Row> next, KeyOf keyOf);
    /// The same for rows keyed by a `QString id` member.
    template<typename Row>
    void replaceRows(QList<Row> &rows, QList<Row> next)
    {
        replaceRows(rows, std::move(next), [](const Row &row) -> const QString & { return row.id; });
    }
    /// The shown row at `index` made equal to `next` when it differs (`operator==`); the roles
    /// whose data() changed, each role read before and after.
    template<typename Row>
    QList<int> replaceRowReadingRoles(int index, Row &shown, const Row &next)
    {
        if (shown == next)
            return {};
        const QList<QVariant> before = rowValues(index);
        shown = next;
        return changedRoles(index, before);
    }

    /// What data() gives for each of the model's roles in that row, in the order of allRoles().
    QList<QVariant> rowValues(int row) const;
    /// The roles whose data() in that row differs from `before` (as rowValues() gave it).
    QList<int> changedRoles(int row, const QList<QVariant> &before) const;
    /// Every role of roleNames(), in ascending order (read once: a model's roles stay).
    const QList<int> &allRoles() const;

private:
    /// replaceRows() with `sameRows(shown, fresh)` saying whether two rows have one key, and the
    /// rows kept between the common head and tail found by `findKept(rows, next, head, shownEnd,
    /// nextEnd, keptShown, keptNext)`, which marks each row between them, on both sides, whose key
    /// is on the other side.
    template<typename Row, typename SameKey, typename Update, typename FindKept>
    void replaceRowsFinding(QList<Row> &rows, QList<Row> next, SameKey sameRows, Update update, FindKept findKept);

    /// When the rows between `head` and `shownEnd` are those of `next` up to `nextEnd` with one
    /// row moved from one end to the other (a thread with a new text goes to the top), moves it
    /// and says so; the ids are compared in order, none hashed.
    template<typename Row, typename SameKey>
    bool movedOne(QList<Row> &rows, qsizetype head, qsizetype shownEnd, qsizetype nextEnd, SameKey sameKey);

    /// How many times over a change may shift the rows, one run at a time, before the model
    /// resets instead.
    static constexpr qsizetype kResetAfterPasses = 2;

    mutable QList<int> m_roles;

    /// Collects changed rows into runs of neighbours with the same roles, one signal a run.
    class ChangedRuns
    {
    public:
        explicit ChangedRuns(KeyedListModel *model)
            : m_model(model)
        {
        }
        ~ChangedRuns() { flush(); }
        ChangedRuns(const ChangedRuns &) = delete;
        ChangedRuns &operator=(const ChangedRuns &) = delete;

        void add(int row, QList<int> roles);
        void flush();

    private:
        KeyedListModel *m_model;
        int m_first = -1;
        int m_last = -1;
        QList<int> m_roles;
    };
};

template<typename Row, typename KeyOf, typename Update>
void KeyedListModel::replaceRows(QList<Row> &rows, QList<Row> next, KeyOf keyOf, Update update)
{
    using Key = std::remove_cvref_t<decltype(keyOf(next.first()))>;
    const auto sameKey = [&keyOf](const Row &shown, const Row &fresh) { return keyOf(shown) == keyOf(fresh); };
    const auto findKept = [&](const QList<Row> &shownRows, const QList<Row> &nextRows, qsizetype head,
                              qsizetype shownEnd, qsizetype nextEnd, QList<bool> &keptShown, QList<bool> &keptNext) {
        // The ids on both sides, hashing only the shorter side's (a search that shows every
        // row again hashes the few it showed).
        QSet<Key> kept;
        const bool fewerShown = shownEnd - head < nextEnd - head;
        const QList<Row> &fewer = fewerShown ? shownRows : nextRows;
        const QList<Row> &more = fewerShown ? nextRows : shownRows;
        QSet<Key> fewerKeys;
        fewerKeys.reserve(fewerShown ? shownEnd - head : nextEnd - head);
        for (qsizetype i = head; i < (fewerShown ? shownEnd : nextEnd); ++i)
            fewerKeys.insert(keyOf(fewer.at(i)));
        for (qsizetype i = head; i < (fewerShown ? nextEnd : shownEnd); ++i) {
            if (fewerKeys.contains(keyOf(more.at(i))))
                kept.insert(keyOf(more.at(i)));
        }
        for (qsizetype i = head; i < shownEnd; ++i)
            keptShown[i - head] = kept.contains(keyOf(shownRows.at(i)));
        for (qsizetype i = head; i < nextEnd; ++i)
            keptNext[i - head] = kept.contains(keyOf(nextRows.at(i)));
    };
    replaceRowsFinding(rows, std::move(next), sameKey, std::move(update), findKept);
}

template<typename Row, typename Less>
void KeyedListModel::replaceOrderedRows(QList<Row> &rows, QList<Row> next, Less less)
{
    const auto sameKey = [&less](const Row &shown, const Row &fresh) {
        return !less(shown, fresh) && !less(fresh, shown);
    };
    const auto findKept = [&less](const QList<Row> &shownRows, const QList<Row> &nextRows, qsizetype head,
                                  qsizetype shownEnd, qsizetype nextEnd, QList<bool> &keptShown,
                                  QList<bool> &keptNext) {
        for (qsizetype i = head, k = head; i < shownEnd && k < nextEnd;) {
            if (less(shownRows.at(i), nextRows.at(k))) {
                ++i;
            } else if (less(nextRows.at(k), shownRows.at(i))) {
                ++k;
            } else {
                keptShown[i++ - head] = true;
                keptNext[k++ - head] = true;
            }
        }
    };
    const auto same = [](int, Row &shown, const Row &fresh) {
        shown = fresh;
        return QList<int>();
    };
    replaceRowsFinding(rows, std::move(next), sameKey, same, findKept);
}

template<typename Row, typename SameKey, typename Update, typename FindKept>
void KeyedListModel::replaceRowsFinding(QList<Row> &rows, QList<Row> next, SameKey sameRows, Update update,
                                        FindKept findKept)
{
    const auto sameKey = [&](qsizetype shown, qsizetype fresh) { return sameRows(rows.at(shown), next.at(fresh)); };

    // A first fill is one insertion, so a long list is announced once; likewise an emptied one.
    if (rows.isEmpty() || next.isEmpty()) {
        if (!rows.isEmpty()) {
            beginRemoveRows({}, 0, int(rows.size()) - 1);
            rows.clear();
            endRemoveRows();
        } else if (!next.isEmpty()) {
            beginInsertRows({}, 0, int(next.size()) - 1);
            rows = std::move(next);
            endInsertRows();
        }
        return;
    }

    ChangedRuns changed(this);
    const auto keep = [&](qsizetype i) {
        QList<int> roles = update(int(i), rows[i], next.at(i));
        if (!roles.isEmpty())
            changed.add(int(i), std::move(roles));
    };

    // The common head and tail (a page appended, rows added on top) are kept as they stand; only
    // what lies between is matched by id.
    qsizetype head = 0;
    const qsizetype shorter = std::min(rows.size(), next.size());
    while (head < shorter && sameKey(head, head))
        ++head;
    qsizetype tail = 0;
    while (tail < shorter - head && sameKey(rows.size() - 1 - tail, next.size() - 1 - tail))
        ++tail;
    for (qsizetype i = 0; i < head; ++i)
        keep(i);

    const qsizetype nextEnd = next.size() - tail;
    if (movedOne(rows, head, rows.size() - tail, nextEnd, sameKey)) {
        for (qsizetype i = head; i < nextEnd; ++i)
            keep(i);
    } else if (head < rows.size() - tail) {
        const qsizetype shownEnd = rows.size() - tail;
        QList<bool> keptShown(shownEnd - head, false);
        QList<bool> keptNext(nextEnd - head, false);
        findKept(std::as_const(rows), std::as_const(next), head, shownEnd, nextEnd, keptShown, keptNext);
        // Removals go from the end, so a row's place below the last removal still holds; `next`
        // does not change.
        const auto keptAt = [&](qsizetype i) { return keptShown.at(i - head); };
        const auto keptNextAt = [&](qsizetype i) { return keptNext.at(i - head); };
        // How many rows applying the runs one by one would shift: each removed or inserted
        // run moves every row after it. A change whose runs would shift the rows more than
        // kResetAfterPasses times over (a search that hides or shows rows all along a long
        // list) resets the model instead, so its cost stays linear in the rows.
        const qsizetype budget = kResetAfterPasses * std::max(rows.size(), next.size());
        qsizetype shifted = 0;
        qsizetype size = rows.size();
        bool inRun = false;
        for (qsizetype i = shownEnd - 1; i >= head && shifted <= budget; --i) {
            if (keptAt(i)) {
                inRun = false;
                continue;
            }
            if (!std::exchange(inRun, true))
                shifted += size - 1 - i;
            --size;
        }
        inRun = false;
        for (qsizetype i = head; i < nextEnd && shifted <= budget; ++i) {
            if (keptNextAt(i)) {
                inRun = false;
                continue;
            }
            if (!std::exchange(inRun, true))
                shifted += size - i;
            ++size;
        }
        if (shifted > budget) {
            changed.flush();
            beginResetModel();
            rows = std::move(next);
            endResetModel();
            return;
        }
        // Rows whose id went, a run of neighbours at a time, from the end so indexes hold.
        for (qsizetype i = rows.size() - tail - 1; i >= head; --i) {
            if (keptAt(i))
                continue;
            qsizetype first = i;
            while (first > head && !keptAt(first - 1))
                --first;
            beginRemoveRows({}, int(first), int(i));
            rows.remove(first, i - first + 1);
            endRemoveRows();
            i = first;
        }
        // Rows before `i` already match `next`, so a kept row is found at `i` or later.
        for (qsizetype i = head; i < nextEnd;) {
            if (!keptNextAt(i)) {
                qsizetype end = i + 1;
                while (end < nextEnd && !keptNextAt(end))
                    ++end;
                beginInsertRows({}, int(i), int(end - 1));
                rows.insert(i, end - i, Row{});
                for (qsizetype k = i; k < end; ++k)
                    rows[k] = next.at(k);
                endInsertRows();
                i = end;
                continue;
            }
            if (!sameKey(i, i)) {
                qsizetype at = i + 1;
                while (at < rows.size() - tail && !sameKey(at, i))
                    ++at;
                if (at == rows.size() - tail) {
                    // An id listed twice in `next`: its first place took the shown row.
                    beginInsertRows({}, int(i), int(i));
                    rows.insert(i, next.at(i));
                    endInsertRows();
                    ++i;
                    continue;
                }
                beginMoveRows({}, int(at), int(at), {}, int(i));
                rows.move(at, i);
                endMoveRows();
            }
            keep(i);
            ++i;
        }
    } else if (head < nextEnd) {
        beginInsertRows({}, int(head), int(nextEnd - 1));
        rows.insert(head, nextEnd - head, Row{});
        for (qsizetype k = head; k < nextEnd; ++k)
            rows[k] = next.at(k);
        endInsertRows();
    }
    for (qsizetype i = nextEnd; i < next.size(); ++i)
        keep(i);
}

template<typename Row, typename SameKey>
bool KeyedListModel::movedOne(QList<Row> &rows, qsizetype head, qsizetype shownEnd, qsizetype nextEnd, SameKey sameKey)
{
    const qsizetype count = shownEnd - head;
    if (count < 2 || nextEnd - head != count)
        return false;
    const auto sameRun = [&](qsizetype shown, qsizetype fresh) {
        for (qsizetype k = 0; k < count - 1; ++k) {
            if (!sameKey(shown + k, fresh + k))
                return false;
        }
        return true;
    };
    // The head and tail differ, so a moved row went from one end of the rest to the other.
    if (sameKey(shownEnd - 1, head) && sameRun(head, head + 1)) {
        beginMoveRows({}, int(shownEnd - 1), int(shownEnd - 1), {}, int(head));
        rows.move(shownEnd - 1, head);
        endMoveRows();
        return true;
    }
    if (sameKey(head, nextEnd - 1) && sameRun(head + 1, head)) {
        beginMoveRows({}, int(head), int(head), {}, int(shownEnd));
        rows.move(head, shownEnd - 1);
        endMoveRows();
        return true;
    }
    return false;
}

template<typename Row, typename KeyOf>
void KeyedListModel::replaceRows(QList<Row> &rows, QList<Row> next, KeyOf keyOf)
{
    replaceRows(rows, std::move(next), std::move(keyOf), [this](int index, Row &shown, const Row &fresh) {
        return replaceRowReadingRoles(index, shown, fresh);
    });
}

} // namespace ostrane
