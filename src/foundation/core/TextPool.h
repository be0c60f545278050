#pragma once

#include <QSet>
#include <QString>

#include <optional>

namespace ostrane {

/// Texts and lists of texts that many records repeat (a direction, the user's own number and
/// name, a caller seen on many calls), kept once: each text shared through the pool points at
/// the pool's copy, so ten thousand records holding one number hold one piece of memory. Texts
/// unique to one record (an id, a timestamp) gain nothing from it: leave them out. Main thread.
class TextPool
{
public:
    void share(QString &text)
    {
        if (text.isEmpty())
            return;
        const auto known = m_texts.constFind(text);
        if (known == m_texts.constEnd())
            m_texts.insert(text);
        else
            text = *known;
    }

    template<typename OptionalText>
    void share(OptionalText &text)
    {
        if (text)
            share(*text);
    }

    /// A list of texts (std::optional<QList<QString>>) shares its texts, and the whole list
    /// with an equal one shared before (the same people rang on many calls).
    template<typename OptionalTexts>
    void shareList(OptionalTexts &texts)
    {
        if (!texts || texts->isEmpty())
            return;
        const auto known = m_lists.constFind(*texts);
        if (known != m_lists.constEnd()) {
            *texts = *known;
            return;
        }
        for (QString &text : *texts)
            share(text);
        m_lists.insert(*texts);
    }

    void clear()
    {
        m_texts.clear();
        m_lists.clear();
    }

private:
    QSet<QString> m_texts;
    QSet<QList<QString>> m_lists;
};

} // namespace ostrane
