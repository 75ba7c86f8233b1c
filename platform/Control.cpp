/*
 * Gives a component its bounds, its parent and the Qt widget that it owns. The single-value
 * setters all go through SetBounds, which checks, stores and then has UpdateBounds move the
 * widget. SetParent keeps FParent, the parent's FControls and the Qt parent in step, and the
 * destructor depends on that to detach what still stands here.
 */
#include "Control.h"

#include "Errors.h"

#include <QWidget>

#include <algorithm>

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {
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

const TFont& TControl::Font() const {
    // Static, because callers receive a reference that must outlive this call; it serves a control
    // at the top of the parent chain.
    static const TFont Default;
    return FParent ? FParent->Font() : Default;
}

void TControl::SetLeft(int Value) { SetBounds(Value, FTop, FWidth, FHeight); }
void TControl::SetTop(int Value) { SetBounds(FLeft, Value, FWidth, FHeight); }
void TControl::SetWidth(int Value) { SetBounds(FLeft, FTop, Value, FHeight); }
void TControl::SetHeight(int Value) { SetBounds(FLeft, FTop, FWidth, Value); }

void TControl::SetBounds(std::int64_t ALeft, std::int64_t ATop, std::int64_t AWidth, std::int64_t AHeight) {
    // All four are checked before the first is stored, so an exception leaves no mixture of old
    // and new bounds.
    const int NewLeft = CheckRange(ALeft, MinPosition, MaxPosition);
    const int NewTop = CheckRange(ATop, MinPosition, MaxPosition);
    const int NewWidth = CheckRange(AWidth, 0, MaxSize);
    const int NewHeight = CheckRange(AHeight, 0, MaxSize);
    FLeft = NewLeft;
    FTop = NewTop;
    FWidth = NewWidth;
    FHeight = NewHeight;
    UpdateBounds();
}

void TControl::SetParent(TControl* Parent) {
    if (Parent == FParent) return;
    // The destructor's loop ends only because this erase shortens the list with each
    // SetParent(nullptr).
    if (FParent) std::erase(FParent->FControls, this);
    FParent = Parent;
    if (FParent) FParent->FControls.push_back(this);
    FWidget->setParent(FParent ? FParent->FWidget.get() : nullptr);
}

std::int64_t MulDiv(int Value, int M, int D) {
    const std::int64_t Product = std::int64_t{Value} * M;
    // Division truncates toward zero, so half of D is first added away from zero: -11 * 3 / 2 has
    // the product -33, which becomes -34 and gives -17.
    return (Product >= 0 ? Product + D / 2 : Product - D / 2) / D;
}

int TControl::Scaled(const char* Property, int Value, int M, int D, int Min, int Max) {
    // The range check needs the 64-bit result; narrowed to int first, a huge one could wrap back
    // into range.
    const std::int64_t Result = MulDiv(Value, M, D);
    if (Result < Min || Result > Max)
        throw EPropertyError(std::string(Property) + " " + std::to_string(Value) + " scaled by " + std::to_string(M) + "/" +
                             std::to_string(D) + " becomes " + std::to_string(Result) + ", outside the range " +
                             std::to_string(Min) + " to " + std::to_string(Max));
    return static_cast<int>(Result);
}

void TControl::ScaleBy(int M, int D) {
    // One after the other, so that an error names the first property in the order of the place.
    const int NewLeft = Scaled("Left", FLeft, M, D, MinPosition, MaxPosition);
    const int NewTop = Scaled("Top", FTop, M, D, MinPosition, MaxPosition);
    const int NewWidth = Scaled("Width", FWidth, M, D, 0, MaxSize);
    const int NewHeight = Scaled("Height", FHeight, M, D, 0, MaxSize);
    SetBounds(NewLeft, NewTop, NewWidth, NewHeight);
}

// Needs the widget from Realize, so bounds cannot be set on a control before that.
void TControl::UpdateBounds() { FWidget->setGeometry(FLeft, FTop, FWidth, FHeight); }

void TControl::Realize(QWidget* Widget) { FWidget.reset(Widget); }

void TControl::Dispatch(const TNotifyEvent& Event) {
    // An event without a handler is skipped here, since calling an empty std::function would
    // throw; the handler receives this control as its sender.
    if (Event) RunHandler([&] { Event(this); });
}
