#include "Control.h"

#include "Application.h"

#include <QWidget>

#include <algorithm>

TControl::TControl(TComponent* AOwner, QWidget* Widget) : TComponent(AOwner), FWidget(Widget) {
    Property("Left", &TControl::SetLeft, ReadInteger);
    Property("Top", &TControl::SetTop, ReadInteger);
    Property("Width", &TControl::SetWidth, ReadInteger);
    Property("Height", &TControl::SetHeight, ReadInteger);
    Property("TabOrder", &TControl::SetTabOrder, ReadInteger);
}

TControl::~TControl() {
    // The owned controls first, while the controls they stand on are still there.
    DestroyComponents();
    // Controls of other owners that stand on this one step off it, with their widgets.
    while (!FControls.empty()) FControls.back()->SetParent(nullptr);
    if (FParent) std::erase(FParent->FControls, this);
    // FWidget goes with this control, and with it the widget's Qt children of its own.
}

void TControl::SetLeft(int Value) { SetBounds(Value, FTop, FWidth, FHeight); }
void TControl::SetTop(int Value) { SetBounds(FLeft, Value, FWidth, FHeight); }
void TControl::SetWidth(int Value) { SetBounds(FLeft, FTop, Value, FHeight); }
void TControl::SetHeight(int Value) { SetBounds(FLeft, FTop, FWidth, Value); }

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    FLeft = ALeft;
    FTop = ATop;
    FWidth = AWidth;
    FHeight = AHeight;
    UpdateBounds();
}

void TControl::SetParent(TControl* Parent) {
    if (Parent == FParent) return;
    if (FParent) std::erase(FParent->FControls, this);
    FParent = Parent;
    if (FParent) FParent->FControls.push_back(this);
    FWidget->setParent(FParent ? FParent->FWidget.get() : nullptr);
}

int MulDiv(int Value, int M, int D) {
    const long long Product = static_cast<long long>(Value) * M;
    return static_cast<int>((Product >= 0 ? Product + D / 2 : Product - D / 2) / D);
}

void TControl::ScaleBy(int M, int D) {
    SetBounds(MulDiv(FLeft, M, D), MulDiv(FTop, M, D), MulDiv(FWidth, M, D), MulDiv(FHeight, M, D));
}

void TControl::UpdateBounds() { FWidget->setGeometry(FLeft, FTop, FWidth, FHeight); }

void TControl::Dispatch(const TNotifyEvent& Event) {
    if (Event) Application->Dispatch([&] { Event(this); });
}
