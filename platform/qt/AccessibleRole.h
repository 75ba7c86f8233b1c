#pragma once

#include <QAccessible>
#include <QAccessibleWidget>

// Shows the widgets of class TView to assistive technology in the role Role, named and described
// by the widget's accessible name and description; the factory is installed once for the class.
template <class TView, QAccessible::Role Role>
void InstallAccessibleRole() {
    static const bool Installed = [] {
        QAccessible::installFactory([](const QString&, QObject* Object) -> QAccessibleInterface* {
            if (auto* View = dynamic_cast<TView*>(Object)) return new QAccessibleWidget(View, Role);
            return nullptr;
        });
        return true;
    }();
    (void)Installed;
}
