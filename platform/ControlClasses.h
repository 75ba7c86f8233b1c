#pragma once

#include <string_view>

class TComponent;
class TControl;

// Creates a control of one class, owned by the component that it is given.
using TControlFactory = TControl* (*)(TComponent*);

// The class of control that a form description names, or nullptr for a class it may not name.
TControlFactory FindControlClass(std::string_view ClassName);
