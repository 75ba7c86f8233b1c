#pragma once

#include <QString>
#include <QWidget>

class QPainter;
class TPanel;

// A panel's widget: its face in the panel's colour, a raised edge, and the caption centred.
class TPanelView final : public QWidget {
public:
    explicit TPanelView(const TPanel& Panel);

    QString Caption;

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    void PaintRaisedEdge(QPainter& Painter, const QPalette& Colors) const;

    const TPanel& FPanel;
};
