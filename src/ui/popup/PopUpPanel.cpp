/*
 * Opens a menu in a window of its own beside a control and takes it down again. show() closes the
 * menu already open, builds a panel and makes it the current one after open() succeeds. open()
 * creates the QML view, sizes it, places the window and then starts the watchers. The model's
 * close callback, the event filter and the watched signals all end in close(), which does its work
 * once per panel and leaves the deletion to the event loop.
 */
#include "ui/popup/PopUpPanel.h"

#include "ui/popup/KeyPanel.h"
#include "ui/popup/PopUpMenuModel.h"
#include "ui/popup/PopUpPlacement.h"
#include "ui/style/Theme.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QScreen>

Q_LOGGING_CATEGORY(lcPopUp, "ostrane.ui.popup")

namespace ostrane {

namespace {

QPointer<PopUpPanel> s_current;

} // namespace

PopUpPanel *PopUpPanel::current()
{
    return s_current;
}

PopUpPanel *PopUpPanel::show(PopUpMenuModel *model, QQuickItem *anchor)
{
    if (s_current)
        s_current->close();
    QQuickWindow *window = anchor ? anchor->window() : nullptr;
    if (!window || !qmlEngine(anchor)) {
        // show() owns the model from the call on, so it is freed on this path too; later it is the
        // panel's child and goes with the panel.
        delete model;
        return nullptr;
    }
    auto *panel = new PopUpPanel(model, anchor, window);
    if (!panel->open()) {
        delete panel;
        return nullptr;
    }
    s_current = panel;
    return panel;
}

PopUpPanel::PopUpPanel(PopUpMenuModel *model, QQuickItem *anchor, QQuickWindow *parentWindow)
    : m_panel(std::make_unique<KeyPanel>(parentWindow))
    , m_model(model)
    , m_anchor(anchor)
    , m_parent(parentWindow)
{
    model->setParent(this);
}

PopUpPanel::~PopUpPanel()
{
    close();
    // A parent item does not own its children, so the view is deleted here, while its window still
    // exists.
    delete m_view;
}

QQuickWindow *PopUpPanel::window() const
{
    return m_panel.get();
}

bool PopUpPanel::open()
{
    // The menu's view, as wide as the control at least, sized once to what it needs.
    QQmlEngine *engine = qmlEngine(m_anchor);
    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/Ostrane/Ui/popup/PopUpMenuView.qml")));
    if (!component.isReady()) {
        qCWarning(lcPopUp) << "the menu view does not load:" << component.errorString();
        return false;
    }
    auto *panelStyle = qobject_cast<Theme *>(qmlAttachedPropertiesObject<Theme>(m_panel.get()));
    auto *parentStyle = qobject_cast<Theme *>(qmlAttachedPropertiesObject<Theme>(m_parent.data()));
    panelStyle->setAppearance(parentStyle->appearance());
    // Owns the object until it proves to be an item; one of another type is freed on return.
    std::unique_ptr<QObject> created(
        component.createWithInitialProperties({{QStringLiteral("model"), QVariant::fromValue(m_model.data())},
                                               {QStringLiteral("minWidth"), m_anchor->width()}}));
    auto *view = qobject_cast<QQuickItem *>(created.get());
    if (!view)
        return false;
    m_view = static_cast<QQuickItem *>(created.release());
    view->setParentItem(m_panel->contentItem());
    const QSizeF size(view->implicitWidth(), view->implicitHeight());
    view->setSize(size);

    const QRectF anchorRect(m_anchor->mapToGlobal(QPointF(0, 0)), m_anchor->size());
    const QScreen *screen = m_parent->screen();
    const QRectF visible = screen ? QRectF(screen->availableGeometry()) : anchorRect;
    const QPointF at = placePopUp(anchorRect, visible, size);
    // Rounds outwards so that the window never cuts the view: x 10.5 and width 100 give 10 to 111.
    m_panel->setGeometry(QRectF(at, size).toAlignedRect());
    m_panel->show();
    m_panel->requestActivate();
    m_open = true;

    // Guarded, so a call after the panel has gone does nothing.
    QPointer self(this);
    m_model->setClose([self] {
        if (self)
            self->close();
    });
    m_panel->setKeys(
        [model = m_model](QKeyEvent *event) { return model && model->handleQtKey(event->key(), event->text()); });
    qApp->installEventFilter(this);
    m_monitoring = true;
    m_observers << connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive)
            close();
    });
    // The menu is placed once and does not follow its control, so a move or resize closes it.
    for (auto signal : {&QWindow::xChanged, &QWindow::yChanged, &QWindow::widthChanged, &QWindow::heightChanged})
        m_observers << connect(m_parent, signal, this, &PopUpPanel::close);
    return true;
}

bool PopUpPanel::eventFilter(QObject *watched, QEvent *event)
{
    // An application filter sees the events of every object; taking the press at the window
    // handles it before any item does.
    if (event->type() != QEvent::MouseButtonPress || !watched->isWindowType() || watched == m_panel.get())
        return false;
    bool onAnchor = false;
    if (m_anchor && watched == m_anchor->window()) {
        const auto *press = static_cast<QMouseEvent *>(event);
        onAnchor = m_anchor->contains(m_anchor->mapFromScene(press->scenePosition()));
    }
    close();
    return onAnchor; // a click on the control only closes its menu; any other click goes on
}

void PopUpPanel::close()
{
    if (!m_open)
        return;
    // Cleared first, so that a nested call, say from a closed() handler, returns above.
    m_open = false;
    if (m_monitoring) {
        qApp->removeEventFilter(this);
        m_monitoring = false;
    }
    for (const auto &observer : std::as_const(m_observers))
        disconnect(observer);
    m_observers.clear();
    m_panel->hide();
    if (m_parent)
        m_parent->requestActivate();
    // Cleared before the signal, so that its handlers no longer find this panel through current().
    if (s_current == this)
        s_current = nullptr;
    Q_EMIT closed();
    // Deferred, as the caller may be this panel's own event filter.
    deleteLater();
}

} // namespace ostrane
