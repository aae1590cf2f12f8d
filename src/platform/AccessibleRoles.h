#pragma once

#include <QAccessible>

class QWidget;

// What screen readers are told of our own windows and boxes, where Qt's defaults fall short: a
// plain QWidget window reads as a "filler", and a QDialog with a message as a plain dialog that
// is not announced.
namespace platform {

// `widget` is presented in `role` (a window as QAccessible::Window, a message as
// QAccessible::AlertMessage).
void setAccessibleRole(QWidget &widget, QAccessible::Role role);

// `widget` is left out of what its window presents (a control that no user ever reaches).
void hideFromScreenReaders(QWidget &widget);

// Puts the above in force; the window program calls it once at start-up.
void installAccessibleRoles();

} // namespace platform
