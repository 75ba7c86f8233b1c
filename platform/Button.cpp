#include "Button.h"

#include "qt/ButtonView.h"
#include "qt/WidgetOf.h"

#include <QPushButton>

TButton::TButton(TComponent* AOwner) : TControl(AOwner, new TButtonView) {
    Property("Caption", &TButton::SetCaption, ReadString);
    Event("OnClick", OnClick);
    QObject::connect(WidgetOf<QPushButton>(*this), &QPushButton::clicked, [this] { Click(); });
}

std::string TButton::Caption() const { return WidgetOf<QPushButton>(*this)->text().toStdString(); }

void TButton::SetCaption(const std::string& Value) { WidgetOf<QPushButton>(*this)->setText(QString::fromStdString(Value)); }

void TButton::Click() { Dispatch(OnClick); }
