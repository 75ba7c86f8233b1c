#pragma once

#include "ButtonModel.h"
#include "Control.h"

#include <string>

class TButton : public TButtonModel, public TControl {
public:
    explicit TButton(TComponent* AOwner);

    std::string Caption() const override { return FCaption; }
    void SetCaption(const std::string& Value);

    // Raised by a mouse click, and by Enter or Space while the button has the focus.
    TNotifyEvent OnClick;

    // What a click does.
    void Click() override;

private:
    std::string FCaption;
};
