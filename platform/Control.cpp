#include "Control.h"

#include "Application.h"

#include <QWidget>

QWidget* WidgetOf(const TControl& Control) { return Control.FWidget; }

TControl::TControl(TComponent* AOwner, QWidget* Widget) : TComponent(AOwner), FWidget(Widget) {
    Property("Left", &TControl::SetLeft, ReadInteger);
    Property("Top", &TControl::SetTop, ReadInteger);
    Property("Width", &TControl::SetWidth, ReadInteger);
    Property("Height", &TControl::SetHeight, ReadInteger);
    Property("TabOrder", &TControl::SetTabOrder, ReadInteger);
}

TControl::~TControl() {
    // The owned controls first: their widgets are children of this one.
    DestroyComponents();
    delete FWidget;
}

void TControl::SetLeft(int Value) {
    FLeft = Value;
    UpdateBounds();
}

void TControl::SetTop(int Value) {
    FTop = Value;
    UpdateBounds();
}

void TControl::SetWidth(int Value) {
    FWidth = Value;
    UpdateBounds();
}

void TControl::SetHeight(int Value) {
    FHeight = Value;
    UpdateBounds();
}

void TControl::SetParent(TControl* Parent) { FWidget->setParent(Parent ? Parent->FWidget : nullptr); }

int MulDiv(int Value, int M, int D) {
    const long long Product = static_cast<long long>(Value) * M;
    return static_cast<int>((Product >= 0 ? Product + D / 2 : Product - D / 2) / D);
}

void TControl::ScaleBy(int M, int D) {
    FLeft = MulDiv(FLeft, M, D);
    FTop = MulDiv(FTop, M, D);
    FWidth = MulDiv(FWidth, M, D);
    FHeight = MulDiv(FHeight, M, D);
    UpdateBounds();
}

void TControl::UpdateBounds() { FWidget->setGeometry(FLeft, FTop, FWidth, FHeight); }

void TControl::Dispatch(const TNotifyEvent& Event) {
    if (Event) Application->Dispatch([&] { Event(this); });
}
