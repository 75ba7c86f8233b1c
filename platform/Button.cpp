/*
 * Ties a button's caption and click to its view: SetCaption notifies the observers, and Click
 * dispatches OnClick.
 */
#include "Button.h"

#include "qt/ButtonView.h"

TButton::TButton(TComponent* AOwner) : TControl(AOwner) {
    Realize(new TButtonView(*this));
    Property("Caption", &TButton::SetCaption, ReadString);
    Event("OnClick", OnClick);
}

void TButton::SetCaption(const std::string& Value) {
    FCaption = Value;
    Notify(&TButtonObserver::CaptionChanged);
}

void TButton::Click() { Dispatch(OnClick); }
