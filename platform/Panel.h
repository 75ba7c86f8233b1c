#pragma once

#include "Color.h"
#include "Control.h"

// A raised panel with a centred caption; it never takes the focus.
class TPanel : public TControl {
public:
    explicit TPanel(TComponent* AOwner);

    std::string Caption() const;
    void SetCaption(const std::string& Value);

    TColor Color() const { return FColor; }
    // A new colour is stored and painted; the same colour again changes nothing.
    void SetColor(TColor Value);

private:
    TColor FColor = clBtnFace;
};
