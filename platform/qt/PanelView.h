#pragma once

#include "PanelModel.h"

#include <QWidget>

class QPainter;

// A panel's widget: its face in the panel's colour, a raised edge, and the caption centred. To
// assistive technology it is a pane, named by its caption and described by its colour.
class TPanelView final : public QWidget, public TPanelObserver {
public:
    explicit TPanelView(TPanelModel& Panel);
    ~TPanelView() override;
    TPanelView(const TPanelView&) = delete;
    TPanelView& operator=(const TPanelView&) = delete;

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    void CaptionChanged() override;
    void ColorChanged() override;

    void PaintRaisedEdge(QPainter& Painter, const QPalette& Colors) const;

    TPanelModel& FPanel;
};
