#pragma once

#include "Component.h"
#include "Font.h"
#include "Limits.h"

#include <cstdint>
#include <memory>
#include <vector>

class QWidget;
class TControl;

// The widget that realises a control, as the class that the control made it with; defined in
// qt/WidgetOf.h, for the component library and for tests.
template <class TWidget = QWidget>
TWidget* WidgetOf(const TControl& Control);

// Value * M / D for D > 0, rounded half away from zero: the scaling of a position or size. Exact:
// the product of two ints cannot wrap in 64 bits.
std::int64_t MulDiv(int Value, int M, int D);

// A control on a form: a component with a place on its parent and a widget of the window system
// that it owns. The widget stays inside the component library.
class TControl : public TComponent {
public:
    ~TControl() override;

    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    void SetLeft(int Value);
    void SetTop(int Value);
    void SetWidth(int Value);
    void SetHeight(int Value);
    // Place and size at once; raises EPropertyError for a value outside its range, and then keeps
    // the place and size it had.
    void SetBounds(std::int64_t ALeft, std::int64_t ATop, std::int64_t AWidth, std::int64_t AHeight);

    int TabOrder() const { return FTabOrder; }
    void SetTabOrder(int Value) { FTabOrder = Value; }

    // The control on whose client area this one stands, or nullptr.
    TControl* Parent() const { return FParent; }
    // Places the control on Parent's client area, or takes it off its parent for nullptr.
    void SetParent(TControl* Parent);

    // The font that the control draws with: its parent's, as every control takes its parent's font.
    virtual const TFont& Font() const;

    // Multiplies position and size by M / D, for a font whose text height differs from the stored
    // one; raises EPropertyError naming the property whose result leaves its range.
    virtual void ScaleBy(int M, int D);

protected:
    explicit TControl(TComponent* AOwner);

    // Widget realises the control, which owns it from here on: each kind of control makes its
    // widget first thing in its constructor's body, once its own members exist.
    void Realize(QWidget* Widget);

    // Where the widget goes for the stored place; a form's outer frame differs from its client area.
    virtual void UpdateBounds();

    // Value * M / D for the property Property, checked against Min to Max; raises EPropertyError
    // naming the property when the result leaves the range.
    static int Scaled(const char* Property, int Value, int M, int D, int Min, int Max);

    // Runs a handler as the owners run it: through the application's one dispatch point.
    void Dispatch(const TNotifyEvent& Event);

private:
    template <class TWidget>
    friend TWidget* WidgetOf(const TControl& Control);

    // The control is the one owner of its widget: a widget of a control that stands on this one
    // is taken off this widget before it goes, so Qt's parent never deletes it.
    std::unique_ptr<QWidget> FWidget;
    TControl* FParent = nullptr;
    std::vector<TControl*> FControls;  // the controls that stand on this one
    int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
    int FTabOrder = -1;
};
