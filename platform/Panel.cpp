#include "Panel.h"

#include "qt/ColorMap.h"

#include <QPainter>
#include <QWidget>

namespace {
class TPanelView final : public QWidget {
public:
    explicit TPanelView(const TPanel& Panel) : FPanel(Panel) { setFocusPolicy(Qt::NoFocus); }

    QString Caption;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter Painter(this);
        const QPalette& Colors = palette();
        const QRect Face = rect();
        Painter.fillRect(Face, ToQColor(FPanel.Color(), Colors));
        // The raised edge, one pixel wide: lit above and on the left, shaded below and on the right.
        Painter.setPen(Colors.color(QPalette::Light));
        Painter.drawLine(Face.topLeft(), Face.topRight());
        Painter.drawLine(Face.topLeft(), Face.bottomLeft());
        Painter.setPen(Colors.color(QPalette::Dark));
        Painter.drawLine(Face.bottomLeft(), Face.bottomRight());
        Painter.drawLine(Face.topRight(), Face.bottomRight());
        Painter.setPen(Colors.color(QPalette::WindowText));
        Painter.drawText(Face, Qt::AlignCenter, Caption);
    }

private:
    const TPanel& FPanel;
};

TPanelView& ViewOf(QWidget* Widget) { return *static_cast<TPanelView*>(Widget); }
}  // namespace

TPanel::TPanel(TComponent* AOwner) : TControl(AOwner, nullptr) {
    FWidget = new TPanelView(*this);
    Property("Caption", &TPanel::SetCaption, ReadString);
}

std::string TPanel::Caption() const { return ViewOf(FWidget).Caption.toStdString(); }

void TPanel::SetCaption(std::string Value) {
    ViewOf(FWidget).Caption = QString::fromStdString(Value);
    FWidget->update();
}

void TPanel::SetColor(TColor Value) {
    if (Value == FColor) return;
    FColor = Value;
    FWidget->update();
}
