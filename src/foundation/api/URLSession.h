#pragma once

#include <QNetworkAccessManager>

namespace ostrane {

/// The network session the app's requests go through. Closed, it aborts every reply still on
/// its way, so what awaits one resumes with the abort and ends instead of waiting for ever;
/// APIClient sends nothing more through it. It closes when it is deleted (QNetworkAccessManager
/// alone deletes the replies still out without finishing them).
class URLSession : public QNetworkAccessManager
{
    Q_OBJECT

public:
    explicit URLSession(QObject *parent = nullptr);
    ~URLSession() override;

    void close();
    bool isClosed() const { return m_closed; }

private:
    bool m_closed = false;
};

} // namespace ostrane
