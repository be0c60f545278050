#include "ui/fields/FieldLimit.h"

#include "foundation/core/FirstCharacters.h"
#include "foundation/core/Follow.h"
#include "foundation/core/TextCharacters.h"
#include "foundation/json/JsonCodec.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QQuickItem>
#include <QScopedValueRollback>

namespace ostrane {

QString FieldLimit::fitted(const QString &text, qsizetype from, qsizetype to, const QString &pasted, int maximum)
{
    // Code units are never fewer than characters: most pastes need no count at all.
    const qsizetype kept = text.size() - (to - from);
    if (kept + pasted.size() <= maximum)
        return pasted;
    const qsizetype keptCharacters =
        graphemes(QStringView(text).first(from)).size() + graphemes(QStringView(text).sliced(to)).size();
    return firstCharacters(pasted, std::max<qsizetype>(0, maximum - keptCharacters));
}

FieldLimit::FieldLimit(QObject *parent)
    : QObject(parent)
{
}

void FieldLimit::setField(QQuickItem *field)
{
    const QPointer<QQuickItem> before = m_field;
    // TextInput and TextEdit both announce a change of their text so.
    if (!follow(m_field, field, this, SLOT(followText()), SIGNAL(textChanged())))
        return;
    if (before)
        before->removeEventFilter(this);
    if (field)
        field->installEventFilter(this);
    Q_EMIT fieldChanged();
}

void FieldLimit::setMaximum(int maximum)
{
    if (m_maximum == maximum)
        return;
    m_maximum = maximum;
    Q_EMIT maximumChanged();
    followText();
}

QString FieldLimit::note() const
{
    return u"Only the first "_qs + QLocale(QLocale::English, QLocale::UnitedStates).toString(m_maximum)
        + u" characters were kept."_qs;
}

int FieldLimit::longText()
{
    return int(json::kMaxTextLength);
}

bool FieldLimit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_field || event->type() != QEvent::KeyPress || m_field->property("readOnly").toBool())
        return QObject::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->matches(QKeySequence::Paste)) {
        paste();
        return true;
    }
    // A character typed into a full field goes nowhere: taking it in and cutting it off again
    // would lay the whole text out twice. A shortcut (Ctrl+A) is no character.
    const QString typed = key->text();
    const bool shortcut = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (!shortcut && !typed.isEmpty() && typed.at(0).isPrint() && full()) {
        setCut(true);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

bool FieldLimit::full() const
{
    if (m_field->property("length").toInt() < m_maximum
        || m_field->property("selectionStart") != m_field->property("selectionEnd"))
        return false;
    return graphemes(m_field->property("text").toString()).size() >= m_maximum;
}

void FieldLimit::paste()
{
    const QString pasted = QGuiApplication::clipboard()->text();
    if (pasted.isEmpty())
        return;
    const QString text = m_field->property("text").toString();
    const int from = m_field->property("selectionStart").toInt();
    const int to = m_field->property("selectionEnd").toInt();
    const QString piece = fitted(text, from, to, pasted, m_maximum);
    {
        // Put in as an input method commits its text: in place of the selection, as typed, so
        // the field tells of an edit as it does for a key.
        const QScopedValueRollback editing(m_editing, true);
        QInputMethodEvent commit;
        commit.setCommitString(piece);
        QCoreApplication::sendEvent(m_field, &commit);
    }
    setCut(piece.size() < pasted.size());
}

void FieldLimit::followText()
{
    if (m_editing || !m_field)
        return;
    // The length is at hand in both types; the text is read only when it may be too long.
    if (m_field->property("length").toInt() <= m_maximum) {
        setCut(false);
        return;
    }
    const QString text = m_field->property("text").toString();
    const QString kept = firstCharacters(text, m_maximum);
    if (kept.size() == text.size()) {
        setCut(false);
        return;
    }
    {
        const QScopedValueRollback editing(m_editing, true);
        QMetaObject::invokeMethod(m_field, "remove", Q_ARG(int, int(kept.size())), Q_ARG(int, int(text.size())));
    }
    setCut(true);
}

void FieldLimit::setCut(bool cut)
{
    if (m_cut == cut)
        return;
    m_cut = cut;
    Q_EMIT cutChanged();
}

} // namespace ostrane
