/*
 * Puts a QML screen into a real window, drives it with mouse and key events, and saves pictures of
 * it. `showInWindow` builds a document as text and hands it to `show`, which makes the engine and
 * then the window; the lookups, clicks and pictures work on that window, so they need a successful
 * `show` first. Items are found by object name through the visual tree. The menu helpers instead
 * reach the open pop-up through `PopUpPanel::current()`, since it has a window of its own. A
 * failed QVERIFY returns only from the helper it stands in, so the calling test runs on with the
 * failure recorded.
 */
#include "support/ui/ViewWindow.h"

#include "support/ui/SettledItem.h"
#include "support/ui/ShownItems.h"
#include "ui/popup/PopUpMenuModel.h"
#include "ui/popup/PopUpPanel.h"
#include "ui/popup/PopUpPlacement.h"
#include "ui/style/Theme.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFileInfo>
#include <QMetaProperty>
#include <QPainter>
#include <QPainterPath>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>

namespace ostrane::test {

// Collects the models first and attaches testers afterwards, so the new tester objects are not
// part of the walk. The result also names models that an earlier call already put under test.
QSet<QString> testEveryModel(QQuickWindow *window)
{
    // This dynamic property marks a model as tested. It lives on the model itself, so the mark
    // goes when the model does and a new model at the same address starts unmarked.
    static constexpr char kTested[] = "ostraneModelTested";
    QSet<QAbstractItemModel *> models;
    // A state's models are its children, or members it shows as properties.
    const auto collect = [&models](QObject *object) {
        if (auto *model = qobject_cast<QAbstractItemModel *>(object))
            models.insert(model);
        const QMetaObject *meta = object->metaObject();
        for (int i = 0; i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            // Checked before the read, so getters of plain values are not run.
            if (!(property.metaType().flags() & QMetaType::PointerToQObject))
                continue;
            if (auto *model = qobject_cast<QAbstractItemModel *>(property.read(object).value<QObject *>()))
                models.insert(model);
        }
    };
    // Both trees: a Repeater's items are no QObject children, a state's objects no items.
    QQuickItem *content = window->contentItem();
    QList<QObject *> pending{content->parentItem() ? content->parentItem() : content};
    // An item is often both a QObject child and a visual child, so it can be queued twice; the set
    // has it handled once.
    QSet<QObject *> seen;
    while (!pending.isEmpty()) {
        QObject *object = pending.takeFirst();
        if (seen.contains(object))
            continue;
        seen.insert(object);
        collect(object);
        pending += object->children();
        if (auto *item = qobject_cast<QQuickItem *>(object)) {
            for (QQuickItem *child : item->childItems())
                pending += child;
        }
    }
    QSet<QString> kinds;
    for (QAbstractItemModel *model : std::as_const(models)) {
        kinds.insert(QString::fromLatin1(model->metaObject()->className()));
        if (model->property(kTested).toBool())
            continue;
        model->setProperty(kTested, true);
        // The model is also the tester's parent, which deletes the tester together with the model.
        new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::QtTest, model);
    }
    return kinds;
}

// The keys become property names of the window that `showInWindow` writes, so content reads them
// as `win.session` and so on.
QVariantMap screenObjects(QObject *session, QObject *shell, QObject *toasts, QSize size)
{
    return {{QStringLiteral("session"), QVariant::fromValue(session)},
            {QStringLiteral("shell"), QVariant::fromValue(shell)},
            {QStringLiteral("toasts"), QVariant::fromValue(toasts)},
            {QStringLiteral("width"), size.width()},
            {QStringLiteral("height"), size.height()}};
}

void failOnTextWithoutSize()
{
    // The optional F matches both `setPointSize` and `setPointSizeF`. The rule ends with the
    // running test function, which is why `show` sets it each time.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("^QFont::setPointSizeF?: Point size <= 0")));
}

ViewWindow::ViewWindow() = default;

ViewWindow::~ViewWindow()
{
    close();
    // Qt Quick's software renderer can still hold the textures of images (a menu's, say) when its
    // last window goes, and frees them on a later frame only: at exit they would stay unfreed.
    // One frame of an empty window lets them go.
    QQuickWindow empty;
    // Connected before the window is shown, so that its first frame is not missed.
    empty.resize(1, 1);
    bool drawn = false;
    QObject::connect(&empty, &QQuickWindow::frameSwapped, &empty, [&drawn] { drawn = true; });
    empty.show();
    if (!QTest::qWaitFor([&drawn] { return drawn; }, 5000))
        qWarning("an empty window drew no frame in 5 s");
}

// Warnings of an earlier document stay in the list across calls until `takeWarning` clears them.
// When a check fails before the window is made, `window()` stays null.
void ViewWindow::show(const QByteArray &document, const QString &name, const QVariantMap &properties)
{
    failOnTextWithoutSize();
    close();
    m_engine = std::make_unique<QQmlEngine>();
    m_engine->addImportPath(QStringLiteral("qrc:/"));
    QObject::connect(m_engine.get(), &QQmlEngine::warnings, m_engine.get(),
                     [this](const QList<QQmlError> &warnings) { m_warnings += warnings; });
    QQmlComponent component(m_engine.get());
    component.setData(document, QUrl(QStringLiteral("qrc:/test/") + name + QStringLiteral(".qml")));
    QVERIFY2(component.isReady(), qPrintable(component.errorString()));
    QObject *made = component.createWithInitialProperties(properties);
    QVERIFY2(made, qPrintable(component.errorString()));
    // The cast gives null for a root that is no window. That object has no other owner, so it is
    // deleted here, before the check below leaves the function.
    m_window.reset(qobject_cast<QQuickWindow *>(made));
    if (!m_window)
        delete made;
    QVERIFY2(m_window, "the document's root is not a window");
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

// The last part of the module's name names the document: a module `A.B` gives
// `qrc:/test/BWindow.qml`.
void ViewWindow::showInWindow(const QString &module, const QString &content, const QVariantMap &properties)
{
    QString document = QStringLiteral("import QtQuick\nimport QtQuick.Controls\nimport Ostrane.Ui\nimport ") + module
        + QStringLiteral("\nApplicationWindow {\n id: win; visible: true\n");
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        // ApplicationWindow already has these two; they are not declared again but still get their
        // values from `properties` in `show`.
        if (it.key() != u"width" && it.key() != u"height")
            document += QStringLiteral(" required property var ") + it.key() + u'\n';
    }
    document += content + u'\n';
    // Written after the content, so as a later sibling it is stacked above it. It relies on the
    // `toasts` property declared by the loop.
    if (properties.contains(QStringLiteral("toasts")))
        document += QStringLiteral(" ToastOverlay { anchors.fill: parent; toasts: win.toasts }\n");
    document += u'}';
    show(document.toUtf8(), module.section(u'.', -1) + QStringLiteral("Window"), properties);
}

void ViewWindow::close()
{
    m_window.reset();
    m_engine.reset();
}

QString ViewWindow::takeWarning()
{
    QString first = m_warnings.isEmpty() ? QString() : m_warnings.constFirst().toString();
    m_warnings.clear();
    return first;
}

// The search goes level by level, so among several matches the one nearest the root wins, not the
// one highest on screen.
QQuickItem *ViewWindow::shown(const QString &objectName) const
{
    // The content item's parent also holds the overlay, where pop-ups and sheets are drawn.
    QQuickItem *content = m_window->contentItem();
    const QList<QQuickItem *> all = everyShown(objectName, content->parentItem() ? content->parentItem() : content);
    return all.isEmpty() ? nullptr : all.constFirst();
}

// Starts at the content item, which leaves out the overlay beside it. Items with the same top edge
// keep their tree order, as the sort is stable.
QList<QQuickItem *> ViewWindow::shownInOrder(const QString &objectName) const
{
    QList<QQuickItem *> found = everyShown(objectName, m_window->contentItem());
    std::stable_sort(found.begin(), found.end(), [](QQuickItem *a, QQuickItem *b) {
        return a->mapToScene(QPointF()).y() < b->mapToScene(QPointF()).y();
    });
    return found;
}

// For an item 200 wide and 40 high, a fraction of 0.25 aims at (50, 20) inside it. There is no
// wait here: an item still moving can be missed.
void ViewWindow::click(QQuickItem *item, qreal fraction) const
{
    QVERIFY(item);
    const QPointF at = item->mapToScene(QPointF(item->width() * fraction, item->height() / 2));
    QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, at.toPoint());
}

void ViewWindow::click(const QString &objectName) const
{
    QQuickItem *item = shown(objectName);
    QVERIFY2(item, qPrintable(objectName + QStringLiteral(" is not shown")));
    QVERIFY2(item->isEnabled(), qPrintable(objectName + QStringLiteral(" is disabled")));
    QVERIFY2(waitUntilSettled(item), qPrintable(objectName + QStringLiteral(" does not settle in the window")));
    click(item);
}

void ViewWindow::typeKeys(const QString &text) const
{
    // A character outside Latin-1 turns into 0 here, so `text` must not hold one.
    for (const QChar c : text)
        QTest::keyClick(m_window.get(), c.toLatin1());
}

void ViewWindow::type(const QString &objectName, const QString &text) const
{
    QQuickItem *field = shown(objectName);
    QVERIFY2(field, qPrintable(objectName + QStringLiteral(" is not shown")));
    // Keys go to whatever has the window's active focus; this also gives focus to the scopes
    // around the field.
    field->forceActiveFocus();
    typeKeys(text);
}

// The appearance stays set afterwards, so a later `shootWithMenu` shows the same one.
void ViewWindow::shoot(const QString &path, bool dark) const
{
    auto *theme = qobject_cast<Theme *>(qmlAttachedPropertiesObject<Theme>(m_window.get()));
    QVERIFY(theme);
    theme->setAppearance(dark ? Theme::Dark : Theme::Light);
    QTest::qWait(80); // the new colours reach the scene in the next frames
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QVERIFY2(m_window->grabWindow().save(path), qPrintable(path));
}

namespace {

QQuickItem *menuView()
{
    PopUpPanel *panel = PopUpPanel::current();
    // `value(0)` gives null for a panel without items, so callers test one pointer for both cases.
    return panel ? panel->window()->contentItem()->childItems().value(0) : nullptr;
}

} // namespace

QVariantList ViewWindow::menuRows() const
{
    QQuickItem *view = menuView();
    auto *model = view ? view->property("model").value<PopUpMenuModel *>() : nullptr;
    return model ? model->rowList() : QVariantList();
}

QStringList ViewWindow::menuTitles() const
{
    QStringList titles;
    for (const QVariant &row : menuRows())
        titles << row.toMap().value(QStringLiteral("title")).toString();
    return titles;
}

// Menu rows carry their identifier as object name. The click goes to the menu's window, whose
// scene the position is measured in.
void ViewWindow::chooseInMenu(const QString &identifier) const
{
    QQuickItem *view = menuView();
    QVERIFY2(view, "no menu is open");
    const QList<QQuickItem *> rows = everyShown(identifier, view);
    QVERIFY2(!rows.isEmpty(), qPrintable(identifier + QStringLiteral(" is not in the menu")));
    QQuickItem *row = rows.constFirst();
    const QPointF at = row->mapToScene(QPointF(row->width() / 2, row->height() / 2));
    QTest::mouseClick(view->window(), Qt::LeftButton, {}, at.toPoint());
}

void ViewWindow::shootWithMenu(const QString &path) const
{
    QQuickItem *view = menuView();
    QVERIFY2(view, "no menu is open");
    QQuickItem *anchor = PopUpPanel::current()->anchor();
    QVERIFY(anchor);
    QTest::qWait(80); // the menu's first frames
    QImage shot = m_window->grabWindow();
    const QImage menu = view->window()->grabWindow();
    // Placed as on a screen larger than the window (the test's screen is smaller than some
    // windows, and the real placement keeps a menu on it).
    const QSizeF size = view->window()->size();
    // The anchor is measured in the main window's scene and that window's rectangle is passed as
    // the bounds, so the result is a position within the picture.
    const QPointF at =
        placePopUp(anchor->mapRectToScene(anchor->boundingRect()), QRectF(QPointF(), m_window->size()), size);
    // The ratio of the picture's width to the window's: 1600 over 800 gives 2, and the corner
    // radius of 12 becomes 24.
    const qreal scale = shot.width() / qreal(m_window->width());
    QPainter painter(&shot);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(at * scale, size * scale), 12 * scale, 12 * scale);
    // Set before the menu is drawn, so the corners of its square picture do not cover the window
    // behind.
    painter.setClipPath(outline);
    painter.drawImage(QRectF(at * scale, size * scale), menu);
    painter.end();
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QVERIFY2(shot.save(path), qPrintable(path));
}

} // namespace ostrane::test
