#include "Panel.h"

#include "qt/AccessibleRole.h"
#include "qt/PanelView.h"
#include "qt/WidgetOf.h"

#include <QWidget>

namespace {
// The panel's colour to assistive technology, in the same text as the list's entries.
void Describe(QWidget& View, TColor Color) { View.setAccessibleDescription(QString::fromStdString(ColorToText(Color))); }
}  // namespace

TPanel::TPanel(TComponent* AOwner) : TControl(AOwner, new TPanelView(*this)) {
    // A panel is a pane to assistive technology, named by its caption and described by its colour.
    InstallAccessibleRole<TPanelView, QAccessible::Pane>();
    Property("Caption", &TPanel::SetCaption, ReadString);
    Describe(*WidgetOf(*this), FColor);
}

std::string TPanel::Caption() const { return WidgetOf<TPanelView>(*this)->Caption.toStdString(); }

void TPanel::SetCaption(const std::string& Value) {
    auto* View = WidgetOf<TPanelView>(*this);
    View->Caption = QString::fromStdString(Value);
    View->setAccessibleName(View->Caption);
    View->update();
}

void TPanel::SetColor(TColor Value) {
    if (Value == FColor) return;
    FColor = Value;
    QWidget* View = WidgetOf(*this);
    Describe(*View, FColor);
    View->update();
}
