#include "Button.h"

#include "qt/WidgetOf.h"

#include <QKeyEvent>
#include <QPushButton>

namespace {
// A push button that also clicks on Enter while it has the focus; a plain Qt button outside a
// dialog clicks on Space only.
class TButtonView final : public QPushButton {
protected:
    void keyPressEvent(QKeyEvent* Event) override {
        const bool Enter = Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter;
        if (Enter && (Event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            click();
            return;
        }
        QPushButton::keyPressEvent(Event);
    }
};
}  // namespace

TButton::TButton(TComponent* AOwner) : TControl(AOwner, new TButtonView) {
    Property("Caption", &TButton::SetCaption, ReadString);
    Event("OnClick", OnClick);
    QObject::connect(WidgetOf<QPushButton>(*this), &QPushButton::clicked, [this] { Click(); });
}

std::string TButton::Caption() const { return WidgetOf<QPushButton>(*this)->text().toStdString(); }

void TButton::SetCaption(const std::string& Value) { WidgetOf<QPushButton>(*this)->setText(QString::fromStdString(Value)); }

void TButton::Click() { Dispatch(OnClick); }
