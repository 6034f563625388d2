#pragma once

#include <QAccessible>
#include <QLatin1String>
#include <QObject>
#include <QString>

namespace ui {

// A factory of the toolkit's accessible objects: an `Interface` over each widget of class
// `Widget` exactly; a subclass, asked for under its own name first, has its own. Installed with
// QAccessible::installFactory, once however often it is installed.
template <typename Widget, typename Interface>
QAccessibleInterface* AccessibleFor(const QString& className, QObject* object) {
    if (className != QLatin1String(Widget::staticMetaObject.className())) {
        return nullptr;
    }
    return new Interface(static_cast<Widget*>(object));
}

}  // namespace ui
