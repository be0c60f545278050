#pragma once

#include <QObject>
#include <QString>
#include <QUuid>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace ostrane {

/// What the main window shows, and the requests by which one part of the application asks a
/// screen to act (dial a number, open a text thread, show a contact, search the call history).
/// The delegate makes one for the whole run; every screen reads it from the window's
/// environment. Main thread.
///
/// A request is its payload with a fresh random id at every post: the screen that consumes it
/// watches the id, so posting the same number twice makes it act twice. A request stays until
/// the next post of its kind; a dial field takes a dial request once (takeDialRequest), so a
/// field made again later (the Phone pane back after a call) does not fill itself with it again. A write of section,
/// wantsSetup, composing, jumping or showingCall that stores the value already held tells no observer; every write of a
/// request does.
class MacShell : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made once by the application")

    /// The selected section by its title ("Phone", "Calls", …); empty when none is selected.
    /// A title that names no section selects none.
    Q_PROPERTY(QString section READ sectionTitle WRITE setSectionTitle NOTIFY sectionChanged)
    Q_PROPERTY(bool wantsSetup READ wantsSetup WRITE setWantsSetup NOTIFY wantsSetupChanged)
    /// {number, extension, id}; empty when none was posted.
    Q_PROPERTY(QVariantMap dialRequest READ dialRequestForViews NOTIFY dialRequestChanged)
    /// {id, token}; empty when none was posted.
    Q_PROPERTY(QVariantMap threadRequest READ threadRequestForViews NOTIFY threadRequestChanged)
    /// {id, token}; empty when none was posted.
    Q_PROPERTY(QVariantMap contactRequest READ contactRequestForViews NOTIFY contactRequestChanged)
    /// {search, token}; empty when none was posted.
    Q_PROPERTY(QVariantMap callsRequest READ callsRequestForViews NOTIFY callsRequestChanged)
    Q_PROPERTY(bool composing READ composing WRITE setComposing NOTIFY composingChanged)
    Q_PROPERTY(bool jumping READ jumping WRITE setJumping NOTIFY jumpingChanged)
    /// The call screen is shown in place of the selected section.
    Q_PROPERTY(bool showingCall READ showingCall WRITE setShowingCall NOTIFY showingCallChanged)
    /// The call history is on screen: section Calls, and no call screen over it.
    Q_PROPERTY(bool showsCallHistory READ showsCallHistory NOTIFY showsCallHistoryChanged)

public:
    /// The sections of the main window, in their order.
    enum class Section { phone, calls, contacts, messages, voicemail, team, settings };
    Q_ENUM(Section)

    struct DialRequest {
        QString number;
        /// Set aside, to be dialled once the call is up.
        std::optional<QString> extension;
        QUuid id;
        bool operator==(const DialRequest &) const = default;
    };
    /// A thread or contact id with the token of its post.
    struct ItemRequest {
        QString id;
        QUuid token;
        bool operator==(const ItemRequest &) const = default;
    };
    struct CallsRequest {
        QString search;
        QUuid token;
        bool operator==(const CallsRequest &) const = default;
    };

    explicit MacShell(QObject *parent = nullptr);
    ~MacShell() override;

    /// Every section, in order.
    static QList<Section> allSections();
    /// The section's title, which is also its identity.
    static QString title(Section section);
    /// The section of that title; none for any other text.
    static std::optional<Section> section(const QString &title);

    std::optional<Section> section() const { return m_section; }
    void setSection(std::optional<Section> section);
    QString sectionTitle() const { return m_section ? title(*m_section) : QString(); }
    void setSectionTitle(const QString &title) { setSection(section(title)); }
    bool wantsSetup() const { return m_wantsSetup; }
    void setWantsSetup(bool wants);
    const std::optional<DialRequest> &dialRequest() const { return m_dialRequest; }
    /// The dial request, the first time it is asked for; none after that or when none was posted.
    std::optional<DialRequest> takeDialRequest();
    const std::optional<ItemRequest> &threadRequest() const { return m_threadRequest; }
    const std::optional<ItemRequest> &contactRequest() const { return m_contactRequest; }
    void setContactRequest(std::optional<ItemRequest> request);
    const std::optional<CallsRequest> &callsRequest() const { return m_callsRequest; }
    void setCallsRequest(std::optional<CallsRequest> request);
    bool composing() const { return m_composing; }
    void setComposing(bool composing);
    bool jumping() const { return m_jumping; }
    void setJumping(bool jumping);
    bool showingCall() const { return m_showingCall; }
    void setShowingCall(bool showing);
    bool showsCallHistory() const { return m_section == Section::calls && !m_showingCall; }

    QVariantMap dialRequestForViews() const;
    QVariantMap threadRequestForViews() const;
    QVariantMap contactRequestForViews() const;
    QVariantMap callsRequestForViews() const;

    /// How the application comes forward with its window (the app's window; nothing by default).
    void setBringForward(std::function<void()> bringForward) { m_bringForward = std::move(bringForward); }
    /// Brings the application forward with its window.
    void bringForward();

    // ---- navigation ----------------------------------------------------------------------

    /// Phone, no call screen, and the dial field takes the focus with an empty number.
    Q_INVOKABLE void showDialer();
    Q_INVOKABLE void showContact(const QString &contactId);
    Q_INVOKABLE void showThread(const QString &threadId);
    Q_INVOKABLE void showCalls(const QString &search);
    /// The dial field of the phone pane takes the number of the text and the extension set aside
    /// from its end; nothing at all when the text holds nothing dialable. The call screen stays
    /// as it is.
    Q_INVOKABLE void dial(const QString &text);
    /// The dial field of the phone pane takes the keyboard and keeps its number, when the pane
    /// is on show (after a hang-up from the keyboard).
    Q_INVOKABLE void focusDialField();
    /// Dials the number on the clipboard, or only selects Phone when it holds none; closes the
    /// call screen and brings the application forward.
    Q_INVOKABLE void dialFromPasteboard();
    /// A "tel:" or "callto:" link the application was asked to open: the dial field takes exactly
    /// the number and extension it names, or linkRefused says why it cannot. Other links are
    /// ignored.
    Q_INVOKABLE void openPhoneLink(const QString &link);
    /// Shows the call screen and brings the application forward.
    Q_INVOKABLE void showCall();

    // ---- the system's integrations -------------------------------------------------------

    /// Starts this application at login (true) or stops doing so (false). Throws the failure.
    static void setOpenAtLogin(bool on);
    /// Sets one URL scheme's default application to this one; throws when that fails.
    using SchemeDefault = std::function<void(const QString &scheme)>;
    /// Makes this application the default of "tel" and then "callto" off the main thread, one
    /// after the other; a failure for one scheme is dropped and the next is still tried.
    static QCoro::Task<> becomeDefaultPhoneApp();
    static QCoro::Task<> becomeDefaultPhoneApp(SchemeDefault setDefault);

Q_SIGNALS:
    void sectionChanged();
    void wantsSetupChanged();
    void dialRequestChanged();
    void dialFieldFocusRequested();
    void threadRequestChanged();
    void contactRequestChanged();
    void callsRequestChanged();
    void composingChanged();
    void jumpingChanged();
    void showingCallChanged();
    void showsCallHistoryChanged();
    /// A phone link was not dialled; the message says why, for the person.
    void linkRefused(const QString &message);

private:
    void setDialRequest(DialRequest request);
    void setThreadRequest(ItemRequest request);

    std::optional<Section> m_section = Section::phone;
    bool m_wantsSetup = false;
    std::optional<DialRequest> m_dialRequest;
    /// The id of the dial request a dial field took.
    QUuid m_takenDialRequest;
    std::optional<ItemRequest> m_threadRequest;
    std::optional<ItemRequest> m_contactRequest;
    std::optional<CallsRequest> m_callsRequest;
    bool m_composing = false;
    bool m_jumping = false;
    bool m_showingCall = false;
    std::function<void()> m_bringForward;
};

} // namespace ostrane
