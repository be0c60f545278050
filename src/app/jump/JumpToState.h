#pragma once

#include "coordinator/MacCallCoordinator.h"
#include "foundation/models/KeyedListModel.h"
#include "foundation/session/QuorvelSession.h"
#include "shell/jump/JumpResult.h"
#include "shell/sources/JumpSources.h"
#include "shell/state/MacShell.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace ostrane {

/// The quick-jump panel: the search text, its rows (the quick-jump search of the text, the
/// dialer's matches and, for a company with texting, the threads), the highlighted row, and
/// opening a row through the shell, which closes the panel. Made with each opening of the
/// panel, so every opening starts empty with the first row highlighted. A new text changes the
/// rows in place: rows that still match stay, with their delegates. Main thread.
class JumpToState : public ostrane::KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(ostrane::MacShell *shell READ shell WRITE setShell NOTIFY inputsChanged)
    /// The signed-in user decides whether threads are searched; passed to the lists' load.
    Q_PROPERTY(ostrane::QuorvelSession *session READ session WRITE setSession NOTIFY inputsChanged)
    /// Gives this computer's line to the lists' load.
    Q_PROPERTY(ostrane::MacCallCoordinator *coordinator READ coordinator WRITE setCoordinator NOTIFY inputsChanged)
    /// The dialer's matches and the threads; none while no store fills them.
    Q_PROPERTY(ostrane::JumpSources *sources READ sources WRITE setSources NOTIFY inputsChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    /// The highlighted row; only the arrows and a new text move it.
    Q_PROPERTY(int selected READ selected WRITE setSelected NOTIFY selectedChanged)
    Q_PROPERTY(int count READ count NOTIFY rowsChanged)
    /// What the panel says without rows; empty while there are rows.
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY emptyTextChanged)

public:
    enum Roles { IdRole = Qt::UserRole, KindRole, TitleRole, DetailRole };
    Q_ENUM(Roles)

    explicit JumpToState(QObject *parent = nullptr);

    MacShell *shell() const { return m_shell; }
    void setShell(MacShell *shell);
    QuorvelSession *session() const { return m_session; }
    void setSession(QuorvelSession *session);
    MacCallCoordinator *coordinator() const { return m_coordinator; }
    void setCoordinator(MacCallCoordinator *coordinator);
    JumpSources *sources() const { return m_sources; }
    void setSources(JumpSources *sources);
    QString text() const { return m_text; }
    void setText(const QString &text);
    int selected() const { return m_selected; }
    void setSelected(int selected);
    int count() const { return int(m_rows.size()); }
    QString emptyText() const;
    const QList<JumpResult> &rows() const { return m_rows; }

    /// Loads the lists the matches draw from; the rows follow as they fill.
    Q_INVOKABLE void start();
    Q_INVOKABLE void moveUp();
    Q_INVOKABLE void moveDown();
    /// Opens the row through the shell and closes the panel; nothing for an index out of range.
    Q_INVOKABLE void open(int index);
    Q_INVOKABLE void close();

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void inputsChanged();
    void textChanged();
    void selectedChanged();
    void rowsChanged();
    void emptyTextChanged();

private:
    void search();

    QPointer<MacShell> m_shell;
    QPointer<QuorvelSession> m_session;
    QPointer<MacCallCoordinator> m_coordinator;
    QPointer<JumpSources> m_sources;
    QString m_text;
    int m_selected = 0;
    QList<JumpResult> m_rows;
};

} // namespace ostrane
