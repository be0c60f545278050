#pragma once

#include <QQuickWindow>

#include <functional>

namespace ostrane {

/// The borderless window a pop-up menu floats in. Key presses go to `keys` first; what it does
/// not consume gets the window's standard handling.
class KeyPanel : public QQuickWindow
{
    Q_OBJECT

public:
    explicit KeyPanel(QWindow *parent = nullptr);

    void setKeys(std::function<bool(QKeyEvent *)> keys) { m_keys = std::move(keys); }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::function<bool(QKeyEvent *)> m_keys;
};

} // namespace ostrane
