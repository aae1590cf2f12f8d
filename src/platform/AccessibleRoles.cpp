/*
 * Lets a widget carry a role of its own for screen readers. The two setters only store dynamic
 * properties; accessibleFor(), which installAccessibleRoles() registers with Qt, reads the role
 * when Qt asks for a widget's interface. The hidden mark is read by AccessibleWidget alone, so it
 * counts only under a parent that was given a role.
 */
#include "AccessibleRoles.h"

#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>

namespace platform {

namespace {

constexpr char RoleProperty[] = "brindleAccessibleRole";
constexpr char HiddenProperty[] = "brindleHiddenFromScreenReaders";

// A widget in its own role, whose children are those of its child widgets that a user can meet.
class AccessibleWidget : public QAccessibleWidget
{
public:
    AccessibleWidget(QWidget *widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

    int childCount() const override { return static_cast<int>(presented().size()); }
    QAccessibleInterface *child(int index) const override
    {
        const QList<QWidget *> children = presented();
        return index >= 0 && index < children.size()
                   ? QAccessible::queryAccessibleInterface(children[index])
                   : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child ? static_cast<int>(presented().indexOf(child->object())) : -1;
    }

private:
    // Count, child and index all come from this list, so they agree: with children A, hidden B and
    // C, the count is 2 and C has index 1. Child windows are left out too.
    QList<QWidget *> presented() const
    {
        QList<QWidget *> children;
        for (QObject *object : widget()->children()) {
            auto *child = qobject_cast<QWidget *>(object);
            if (child && !child->isWindow() && !child->property(HiddenProperty).toBool())
                children << child;
        }
        return children;
    }
};

QAccessibleInterface *accessibleFor(const QString &, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    if (!widget)
        return nullptr;
    const QVariant role = widget->property(RoleProperty);
    // Null leaves the widget to Qt's other factories. The role is fixed when the interface is
    // made, and Qt keeps that interface, so set the role before it is first asked for.
    return role.isValid() ? new AccessibleWidget(widget, role.value<QAccessible::Role>()) : nullptr;
}

} // namespace

void setAccessibleRole(QWidget &widget, QAccessible::Role role)
{
    widget.setProperty(RoleProperty, QVariant::fromValue(role));
}

void hideFromScreenReaders(QWidget &widget)
{
    widget.setProperty(HiddenProperty, true);
}

void installAccessibleRoles()
{
    // The static's initializer runs once, so repeated calls do not register the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(accessibleFor);
        return true;
    }();
    (void)installed;
}

} // namespace platform
