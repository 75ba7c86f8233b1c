#pragma once

#include <QString>
#include <QWidget>

class QPainter;
class TPanel;

// A panel's widget: its face in the panel's colour, a raised edge, and the caption centred.
class TPanelView final : public QWidget {
public:
    // Made while the panel itself is being constructed, as the other controls' views are: it keeps
    // the panel and reads it only when it paints.
    explicit TPanelView(TPanel& Panel);

    QString Caption;

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    void PaintRaisedEdge(QPainter& Painter, const QPalette& Colors) const;

    const TPanel& FPanel;
};
