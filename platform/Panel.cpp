#include "Panel.h"

#include "qt/ColorMap.h"
#include "qt/WidgetOf.h"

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
}  // namespace

TPanel::TPanel(TComponent* AOwner) : TControl(AOwner, new TPanelView(*this)) {
    Property("Caption", &TPanel::SetCaption, ReadString);
}

std::string TPanel::Caption() const { return WidgetOf<TPanelView>(*this)->Caption.toStdString(); }

void TPanel::SetCaption(const std::string& Value) {
    auto* View = WidgetOf<TPanelView>(*this);
    View->Caption = QString::fromStdString(Value);
    View->update();
}

void TPanel::SetColor(TColor Value) {
    if (Value == FColor) return;
    FColor = Value;
    WidgetOf(*this)->update();
}
