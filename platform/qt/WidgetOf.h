#pragma once

#include "Control.h"

#include <QWidget>

// For the component library itself and for tests that act on the window as a person would;
// program code never needs it.
template <class TWidget>
TWidget* WidgetOf(const TControl& Control) {
    return static_cast<TWidget*>(Control.FWidget.get());
}
