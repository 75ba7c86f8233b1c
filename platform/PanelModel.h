#pragma once

#include "Color.h"
#include "Font.h"
#include "Observers.h"

#include <string>

// What a panel tells the objects that show it.
class TPanelObserver {
public:
    virtual void CaptionChanged() {}
    virtual void ColorChanged() {}

protected:
    ~TPanelObserver() = default;
};

// What the objects that show a panel read of it.
class TPanelModel : public TObservers<TPanelObserver> {
public:
    virtual std::string Caption() const = 0;
    virtual TColor Color() const = 0;
    virtual const TFont& Font() const = 0;

protected:
    TPanelModel() = default;
    ~TPanelModel() = default;
};
