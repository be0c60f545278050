#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace ostrane {

class X11KeyGrabs;

/// The four system-wide shortcuts for calls, which work while another program is in front:
/// Ctrl+Super+A answers, Ctrl+Super+X declines, Ctrl+Super+H hangs up and Ctrl+Super+8 dials
/// the number on the clipboard. They are held only while `on` (this computer takes incoming
/// calls); each press goes, as an action, to the owner's `perform`. The keys are grabbed on the
/// X11 display (XWayland included); where there is none, or another program holds a key, the
/// keys that cannot work are missing and `problem` says why. The delegate makes one for the
/// run. Main thread.
class HotKeys : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made once by the application")
    Q_PROPERTY(bool on READ on NOTIFY onChanged)
    /// Why hot keys are missing: no X11 display, or keys held by another program. Empty while
    /// every key that should be held is.
    Q_PROPERTY(QString problem READ problem NOTIFY problemChanged)

public:
    /// The actions, whose values are also the hot-key ids; allActions() lists them in order.
    enum class Action : std::uint32_t { answer = 1, decline = 2, hangUp = 3, dial = 4 };
    Q_ENUM(Action)

    /// One action's shortcut: the key's X keysym (where the key sits on a US keyboard) and the
    /// whole combination as people read it.
    struct Chord {
        std::uint32_t keysym = 0;
        QString text;
    };

    /// grabs: the display's key grabs; none where the session has no X11 display.
    explicit HotKeys(std::unique_ptr<X11KeyGrabs> grabs, QObject *parent = nullptr);
    ~HotKeys() override;

    static QList<Action> allActions();
    /// The action of a hot-key id; none outside 1 to 4.
    static std::optional<Action> action(std::uint32_t id);
    static Chord chord(Action action);
    /// The problem text of a session without an X11 display.
    static QString needsX11Text();
    /// The problem text of keys that could not be had, and why ("already used by another
    /// program"): "Ctrl+Super+X and Ctrl+Super+H are already used by another program."
    static QString missingText(const QList<Action> &actions, const QString &why);

    bool available() const { return m_grabs != nullptr; }
    bool on() const { return m_on; }
    /// Grabs every key (true) or releases them (false); writing the value already held does
    /// nothing. Each turn on tries every key again.
    void setOn(bool on);
    /// The actions whose keys are held now, in order.
    const QList<Action> &registered() const { return m_registered; }
    QString problem() const { return m_problem; }

    using Perform = std::function<void(Action)>;
    void setPerform(Perform perform) { m_perform = std::move(perform); }

    /// One press of the hot key with this id: hands its action to `perform`. False, and nothing
    /// performed, for an id that is no action.
    bool handleHotKey(std::uint32_t id);

Q_SIGNALS:
    void onChanged();
    void problemChanged();

private:
    void setProblem(const QString &problem);

    std::unique_ptr<X11KeyGrabs> m_grabs;
    Perform m_perform = [](Action) {};
    QList<Action> m_registered;
    bool m_on = false;
    QString m_problem;
};

} // namespace ostrane
