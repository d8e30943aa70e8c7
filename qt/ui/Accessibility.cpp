#include "qt/ui/Accessibility.h"

#include "qt/ui/CanvasWidget.h"
#include "qt/ui/LinkLabel.h"
#include "qt/ui/MainWindow.h"

#include <QAccessibleWidget>

namespace zelvor {

namespace {

// The window is a frame named by its title. Its children are the controls that show: the sprite
// templates are hidden controls that only hold a place and a size, and a screen reader has nothing
// to say about them.
class AccessibleWindow : public QAccessibleWidget {
public:
    explicit AccessibleWindow(MainWindow* window)
        : QAccessibleWidget(window, QAccessible::Window)
    {
    }

    int childCount() const override { return static_cast<int>(shownChildren().size()); }

    QAccessibleInterface* child(int index) const override
    {
        const QWidgetList shown = shownChildren();
        return index >= 0 && index < shown.size() ? QAccessible::queryAccessibleInterface(shown[index]) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child ? static_cast<int>(shownChildren().indexOf(child->object())) : -1;
    }

private:
    QWidgetList shownChildren() const
    {
        QWidgetList shown;
        for (QObject* object : widget()->children()) {
            auto* child = qobject_cast<QWidget*>(object);
            if (child && !child->isWindow() && !child->isHidden())
                shown.push_back(child);
        }
        return shown;
    }
};

class AccessibleLink : public QAccessibleWidget {
public:
    explicit AccessibleLink(LinkLabel* link)
        : QAccessibleWidget(link, QAccessible::Link)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        const auto* link = static_cast<const LinkLabel*>(widget());
        switch (kind) {
        case QAccessible::Name: return link->text();
        case QAccessible::Value:
        case QAccessible::Description: return link->address();
        default: return QAccessibleWidget::text(kind);
        }
    }

    // Pressing the link opens it, as a click does. It takes no focus: it is not a tab stop.
    QStringList actionNames() const override { return {pressAction()}; }

    void doAction(const QString& action) override
    {
        if (action == pressAction())
            static_cast<LinkLabel*>(widget())->open();
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

QAccessibleInterface* roleOf(const QString&, QObject* object)
{
    if (auto* window = dynamic_cast<MainWindow*>(object))
        return new AccessibleWindow(window);
    if (auto* link = dynamic_cast<LinkLabel*>(object))
        return new AccessibleLink(link);
    if (auto* canvas = dynamic_cast<CanvasWidget*>(object))
        return new QAccessibleWidget(canvas, QAccessible::Canvas, QStringLiteral("游戏区"));
    return nullptr;
}

} // namespace

void installAccessibleRoles()
{
    static bool installed = false;
    if (!installed) {
        QAccessible::installFactory(roleOf);
        installed = true;
    }
}

} // namespace zelvor
