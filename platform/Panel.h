#pragma once

#include "Color.h"
#include "Control.h"
#include "PanelModel.h"

#include <string>

// A raised panel with a centred caption; it never takes the focus.
class TPanel : public TPanelModel, public TControl {
public:
    explicit TPanel(TComponent* AOwner);

    std::string Caption() const override { return FCaption; }
    void SetCaption(const std::string& Value);

    TColor Color() const override { return FColor; }
    // A new colour is stored and painted; the same colour again changes nothing.
    void SetColor(TColor Value);

    const TFont& Font() const override { return TControl::Font(); }

private:
    std::string FCaption;
    TColor FColor = clBtnFace;
};
