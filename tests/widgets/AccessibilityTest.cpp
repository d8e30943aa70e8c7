/*
 * Reads the window and the message box through Qt's accessibility interfaces, as a screen reader
 * does, and checks roles, names, tree order and actions. The LoadedWindow fixture supplies the
 * open window, accessibleOf turns a widget into its node, and descendantsOf flattens the tree
 * below a node. The message box test works the other way round: its checks are gathered in a
 * callback that must be registered before the box opens, and are compared after the box has been
 * answered.
 */
#include "qt/platform/MessageBox.h"
#include "tests/widgets/WindowTestSupport.h"
#include "qt/ui/CanvasWidget.h"
#include "qt/ui/LinkLabel.h"
#include "qt/ui/MainWindow.h"

#include <QAccessible>
#include <QLabel>
#include <QTest>

#include <array>

using namespace zelvor;

using Accessibility = LoadedWindow;

namespace {

QAccessibleInterface* accessibleOf(QObject* object)
{
    return QAccessible::queryAccessibleInterface(object);
}

// Every node below the given one, depth first.
std::vector<QAccessibleInterface*> descendantsOf(QAccessibleInterface* node)
{
    std::vector<QAccessibleInterface*> found;
    for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface* child = node->child(i);
        // An interface may return null for a child index, and the recursive call below would
        // dereference it.
        if (!child)
            continue;
        found.push_back(child);
        // A child goes in before its own descendants, so the result keeps reading order. The order
        // matters to the test that compares the whole list.
        const std::vector<QAccessibleInterface*> below = descendantsOf(child);
        found.insert(found.end(), below.begin(), below.end());
    }
    return found;
}

// A node that tells a screen reader nothing: no name and nothing inside it.
bool isNamelessAndEmpty(QAccessibleInterface* node)
{
    // Both conditions are needed: a nameless node that holds others is merely a container and does
    // not count.
    return node->text(QAccessible::Name).isEmpty() && node->childCount() == 0;
}

} // namespace

TEST_F(Accessibility, theWindowAndItsControlsCarryTheirRolesAndNames)
{
    struct Expected {
        QWidget* widget;
        QAccessible::Role role;
        QString name;
    };
    const std::array expected{
        Expected{game().window(), QAccessible::Window,
                 QStringLiteral("Zelvor打方块小游戏-小游戏交流地址zelvor.example")},
        Expected{game().homeLink(), QAccessible::Link, QStringLiteral("官方网站：zelvor.example")},
        Expected{game().window()->findChild<QLabel*>(QStringLiteral("instructionsLabel")), QAccessible::StaticText,
                 QStringLiteral("操作说明：空格键 打出炮弹      ←→方向键移动木版")},
        Expected{canvasWidget(), QAccessible::Canvas, QStringLiteral("游戏区")},
    };
    for (const Expected& control : expected) {
        // The null checks are fatal because the next lines use the pointers; findChild, for one,
        // returns null when no label has that name. Role and name are checked without stopping, so
        // one wrong control does not hide the rest.
        ASSERT_NE(control.widget, nullptr);
        QAccessibleInterface* accessible = accessibleOf(control.widget);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->role(), control.role) << control.name.toStdString();
        EXPECT_EQ(accessible->text(QAccessible::Name), control.name);
    }
    QAccessibleInterface* link = accessibleOf(game().homeLink());
    EXPECT_EQ(link->text(QAccessible::Value), QStringLiteral("http://zelvor.example"));
}

TEST_F(Accessibility, theWindowHoldsTheThreeControlsThatShowAndNoNamelessNodes)
{
    QAccessibleInterface* window = accessibleOf(game().window());
    std::vector<QObject*> objects;
    for (QAccessibleInterface* node : descendantsOf(window)) {
        objects.push_back(node->object());
        EXPECT_FALSE(node->text(QAccessible::Name).isEmpty()) << "a nameless node of role " << node->role();
        EXPECT_FALSE(node->state().invisible) << node->text(QAccessible::Name).toStdString();
        // Each descendant must have the window itself as its parent, so the tree is flat, with no
        // wrapper nodes between the window and its controls.
        EXPECT_EQ(node->parent()->object(), game().window());
        // Looking up a node's index and then the child at that index must lead back to the same
        // node, or a reader stepping through siblings would get lost.
        EXPECT_EQ(window->child(window->indexOfChild(node)), node);
    }
    // The vectors are compared in order, so this fixes the reading order as well as the number of
    // nodes: link, instructions, canvas.
    EXPECT_EQ(objects, (std::vector<QObject*>{game().homeLink(),
                                              game().window()->findChild<QLabel*>(QStringLiteral("instructionsLabel")),
                                              canvasWidget()}));
}

TEST_F(Accessibility, theLinksPressActionOpensItsAddressAsAClickDoesAndTakesNoFocus)
{
    QAccessibleInterface* link = accessibleOf(game().homeLink());
    QAccessibleActionInterface* actions = link->actionInterface();
    ASSERT_NE(actions, nullptr);
    EXPECT_EQ(actions->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    EXPECT_FALSE(link->state().focusable);
    // The canvas must hold the focus beforehand, or the last check of this test would prove
    // nothing about the press.
    ASSERT_TRUE(canvasWidget()->hasFocus());

    actions->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(OpenedAddresses::waitFor(1));
    EXPECT_EQ(OpenedAddresses::all(), QStringList{QStringLiteral("http://zelvor.example")});
    // Polling runs the event loop, so a visited mark that is set shortly after the address opens
    // still counts.
    EXPECT_TRUE(QTest::qWaitFor([&] { return game().homeLink()->isVisited(); }));
    EXPECT_TRUE(canvasWidget()->hasFocus());
}

TEST_F(Accessibility, theGameOverBoxReadsAsAnAlertWithItsTextAndItsButton)
{
    // The results are copied into locals because the box's accessible nodes do not outlive the
    // box. If the callback never ran, the role would still be NoRole and the check on it would
    // fail.
    QAccessible::Role role = QAccessible::NoRole;
    QString title;
    QStringList texts;
    QString button;
    QStringList graphics;
    int namelessEmptyNodes = 0;
    whenABoxOpens([&](QMessageBox& box) {
        QAccessibleInterface* alert = accessibleOf(&box);
        role = alert->role();
        title = alert->text(QAccessible::Name);
        // The message may be exposed as the alert's description or as a static text inside it.
        // Both are collected, and the check below accepts either.
        texts << alert->text(QAccessible::Description);
        for (QAccessibleInterface* node : descendantsOf(alert)) {
            const QString name = node->text(QAccessible::Name);
            if (node->role() == QAccessible::StaticText)
                texts << name;
            if (node->role() == QAccessible::Graphic)
                graphics << name;
            if (node->role() == QAccessible::Button)
                button = name;
            namelessEmptyNodes += isNamelessAndEmpty(node);
        }
        // The box is answered through its button's own action, as a screen reader would.
        for (QAccessibleInterface* node : descendantsOf(alert)) {
            // Pressing the button answers the box, so it waits for a second pass, after the first
            // has read what it needs.
            if (node->role() == QAccessible::Button && node->actionInterface())
                node->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        }
    });
    EXPECT_EQ(showMessageBox("游戏结束，官方网站zelvor.example", 64, "提示："), 0);
    EXPECT_EQ(role, QAccessible::AlertMessage);
    EXPECT_EQ(title, QStringLiteral("提示："));
    EXPECT_TRUE(texts.contains(QStringLiteral("游戏结束，官方网站zelvor.example"))) << texts.join('|').toStdString();
    EXPECT_EQ(button, QStringLiteral("确定"));
    EXPECT_EQ(graphics, QStringList{QStringLiteral("信息")}) << "the information icon reads by its kind";
    EXPECT_EQ(namelessEmptyNodes, 0);
}
