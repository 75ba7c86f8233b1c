#pragma once

#include "Control.h"

class TButton : public TControl {
public:
    explicit TButton(TComponent* AOwner);

    std::string Caption() const;
    void SetCaption(const std::string& Value);

    // Raised by a mouse click, and by Enter or Space while the button has the focus.
    TNotifyEvent OnClick;

    // What a click does.
    void Click();
};
