#pragma once

#include "Component.h"

class QWidget;
class TForm;

// Value * M / D, rounded half away from zero: the scaling of a position or size.
int MulDiv(int Value, int M, int D);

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

    int TabOrder() const { return FTabOrder; }
    void SetTabOrder(int Value) { FTabOrder = Value; }

    // Places the control on Parent's client area.
    void SetParent(TControl* Parent);

    // Multiplies position and size by M / D, for a font whose text height differs from the stored one.
    virtual void ScaleBy(int M, int D);

    friend QWidget* WidgetOf(const TControl& Control);

protected:
    TControl(TComponent* AOwner, QWidget* Widget);

    // Where the widget goes for the stored place; a form's outer frame differs from its client area.
    virtual void UpdateBounds();

    // Runs a handler through the application's one dispatch point.
    void Dispatch(const TNotifyEvent& Event);

    QWidget* FWidget;

private:
    int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
    int FTabOrder = -1;
};
