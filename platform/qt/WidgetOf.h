#pragma once

#include "Control.h"

class QWidget;

// The widget that realises a control. For the component library itself and for tests that act on
// the window as a person would; program code never needs it.
QWidget* WidgetOf(const TControl& Control);
