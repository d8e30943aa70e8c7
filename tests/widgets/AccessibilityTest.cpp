#include "CanvasWidget.h"
#include "LinkLabel.h"
#include "MainWindow.h"
#include "WindowTestSupport.h"

#include <QAccessible>
#include <QLabel>

#include <array>

using Accessibility = LoadedWindow;

TEST_F(Accessibility, theControlsCarryTheirRolesAndNames)
{
    struct Expected {
        QWidget* widget;
        QAccessible::Role role;
        QString name;
    };
    const std::array expected{
        Expected{game().homeLink(), QAccessible::Link, QStringLiteral("官方网站：zelvor.example")},
        Expected{game().window()->findChild<QLabel*>(QStringLiteral("instructionsLabel")), QAccessible::StaticText,
                 QStringLiteral("操作说明：空格键 打出炮弹      ←→方向键移动木版")},
        Expected{canvasWidget(), QAccessible::Canvas, QStringLiteral("游戏区")},
    };
    for (const Expected& control : expected) {
        ASSERT_NE(control.widget, nullptr);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control.widget);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->role(), control.role) << control.name.toStdString();
        EXPECT_EQ(accessible->text(QAccessible::Name), control.name);
    }
    QAccessibleInterface* link = QAccessible::queryAccessibleInterface(game().homeLink());
    EXPECT_EQ(link->text(QAccessible::Value), QStringLiteral("http://zelvor.example"));
}
