/*
 * Plugs a factory into Qt's accessibility lookup, which offers it objects: a link gets an
 * interface that reads its text and address on request, the canvas a fixed role and name.
 */
#include "Accessibility.h"

#include "CanvasWidget.h"
#include "LinkLabel.h"

#include <QAccessibleWidget>

namespace {

class AccessibleLink : public QAccessibleWidget {
public:
    explicit AccessibleLink(LinkLabel* link)
        : QAccessibleWidget(link, QAccessible::Link)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        // The cast holds because the constructor accepts nothing but a LinkLabel.
        const auto* link = static_cast<const LinkLabel*>(widget());
        switch (kind) {
        case QAccessible::Name: return link->text();
        case QAccessible::Value:
        case QAccessible::Description: return link->address();
        default: return QAccessibleWidget::text(kind);
        }
    }
};

QAccessibleInterface* roleOf(const QString&, QObject* object)
{
    if (auto* link = dynamic_cast<LinkLabel*>(object))
        return new AccessibleLink(link);
    if (auto* canvas = dynamic_cast<CanvasWidget*>(object))
        return new QAccessibleWidget(canvas, QAccessible::Canvas, QStringLiteral("游戏区"));
    // Null declines the object, so Qt goes on to its other factories.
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
