#pragma once

#include <functional>

// The root of the component library's classes.
class TObject {
public:
    virtual ~TObject() = default;
};

// An event with no data beyond the object that raised it.
using TNotifyEvent = std::function<void(TObject* Sender)>;
