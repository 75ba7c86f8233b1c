#include "PanelView.h"

#include "qt/AccessibleRole.h"
#include "qt/ColorMap.h"
#include "qt/DevicePixels.h"

#include <QPainter>

TPanelView::TPanelView(TPanelModel& Panel) : FPanel(Panel) {
    InstallAccessibleRole<TPanelView, QAccessible::Pane>();
    setFocusPolicy(Qt::NoFocus);
    FPanel.AddObserver(*this);
}

TPanelView::~TPanelView() { FPanel.RemoveObserver(*this); }

void TPanelView::CaptionChanged() {
    setAccessibleName(QString::fromStdString(FPanel.Caption()));
    update();
}

// The colour to assistive technology is the same text as the list's entries.
void TPanelView::ColorChanged() {
    setAccessibleDescription(QString::fromStdString(ColorToText(FPanel.Color())));
    update();
}

void TPanelView::paintEvent(QPaintEvent*) {
    QPainter Painter(this);
    const QPalette& Colors = palette();
    Painter.fillRect(rect(), ToQColor(FPanel.Color(), Colors, TSurface::Face));
    PaintRaisedEdge(Painter, Colors);
    Painter.setPen(ToQColor(FPanel.Font().Color, Colors, TSurface::Face));
    Painter.drawText(rect(), Qt::AlignCenter, QString::fromStdString(FPanel.Caption()));
}

// The raised edge, one pixel wide at scale 1: lit above and on the left, shaded below and on the
// right. It is laid out in whole pixels of the device, as many as the scale rounds to, and ends on
// the last whole pixel that the panel covers, so that it stays crisp and flush with the panel's
// sides at any scale factor.
void TPanelView::PaintRaisedEdge(QPainter& Painter, const QPalette& Colors) const {
    const qreal Ratio = Painter.device()->devicePixelRatioF();
    const int Edge = EdgeInDevicePixels(Ratio);
    const QRect Device = DeviceRect(*this, Ratio);
    const int W = Device.width();
    const int H = Device.height();
    Painter.save();
    Painter.scale(1 / Ratio, 1 / Ratio);
    const QColor Light = Colors.color(QPalette::Light);
    const QColor Dark = Colors.color(QPalette::Dark);
    // Line I of the edge, counted from the outside: the shade below and on the right meets the
    // light in a mitre at the two far corners, as a raised frame draws them.
    for (int I = 0; I < Edge; ++I) {
        Painter.fillRect(0, I, W - 1 - I, 1, Light);
        Painter.fillRect(I, 0, 1, H - 1 - I, Light);
        Painter.fillRect(I, H - 1 - I, W - I, 1, Dark);
        Painter.fillRect(W - 1 - I, I, 1, H - I, Dark);
    }
    Painter.restore();
}
