#pragma once

#include "Observers.h"

#include <string>

// What a button tells the objects that show it.
class TButtonObserver {
public:
    virtual void CaptionChanged() {}

protected:
    ~TButtonObserver() = default;
};

// What the objects that show a button read of it, and the user's click that they hand back.
class TButtonModel : public TObservers<TButtonObserver> {
public:
    virtual std::string Caption() const = 0;
    virtual void Click() = 0;

protected:
    TButtonModel() = default;
    ~TButtonModel() = default;
};
