#pragma once

#include "Color.h"
#include "Observers.h"

#include <string>

// What a form tells the objects that show it.
class TFormObserver {
public:
    virtual void CaptionChanged() {}
    virtual void ColorChanged() {}
    // The outer frame's stored place or size changed.
    virtual void BoundsChanged() {}
    // The window is about to be shown, and has just been.
    virtual void Showing() {}
    virtual void Shown() {}
    // The window was closed, by the user or by another client that destroyed it.
    virtual void Closed() {}

protected:
    ~TFormObserver() = default;
};

// The place and size of a form's outer frame, its title bar included, in logical pixels.
struct TFrameBounds {
    int Left, Top, Width, Height;
};

// What the objects that show a form read of it, and the window's close that they hand back.
class TFormModel : public TObservers<TFormObserver> {
public:
    virtual std::string Caption() const = 0;
    virtual TColor Color() const = 0;
    virtual TFrameBounds FrameBounds() const = 0;

    // The window was closed, by the user or by another client; the form's observers hear of it.
    virtual void WindowClosed() = 0;

protected:
    TFormModel() = default;
    ~TFormModel() = default;
};
