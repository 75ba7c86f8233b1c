#include "Panel.h"

#include "qt/PanelView.h"

TPanel::TPanel(TComponent* AOwner) : TControl(AOwner) {
    Realize(new TPanelView(*this));
    Property("Caption", &TPanel::SetCaption, ReadString);
    // Its view shows the first colour as it shows every later one.
    Notify(&TPanelObserver::ColorChanged);
}

void TPanel::SetCaption(const std::string& Value) {
    FCaption = Value;
    Notify(&TPanelObserver::CaptionChanged);
}

void TPanel::SetColor(TColor Value) {
    if (Value == FColor) return;
    FColor = Value;
    Notify(&TPanelObserver::ColorChanged);
}
