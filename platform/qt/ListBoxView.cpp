#include "ListBoxView.h"

#include "qt/ColorMap.h"
#include "qt/DevicePixels.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {
constexpr int TextIndent = 2;  // pixels between the left edge and an entry's text

// The events after which the device pixel ratio may differ from the one the view was laid out
// for: its showing, a move to another screen, and from Qt 6.6 on a change of the ratio itself,
// as on Wayland, where the first buffer is drawn at a whole scale before the compositor tells the
// window its fractional one, and when the user changes the scale while the program runs.
bool ChangesDevicePixelRatio(const QEvent& Event) {
    switch (Event.type()) {
        case QEvent::Show:
        case QEvent::ScreenChangeInternal:
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
        case QEvent::DevicePixelRatioChange:
#endif
            return true;
        default: return false;
    }
}
}  // namespace

TListBoxView::TListBoxView(TListBoxModel& List) : FList(List) {
    FList.AddObserver(*this);
    MakeListBoxAccessible(*this, *this);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    FitInsideFrame();
    // The view paints every pixel of its viewport itself, the background in the list's colour.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    verticalScrollBar()->setSingleStep(1);
    // A scrolled view is painted again as a whole; only a few rows are ever in view.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update));
}

TListBoxView::~TListBoxView() { FList.RemoveObserver(*this); }

int TListBoxView::TopIndex() const { return verticalScrollBar()->value(); }

int TListBoxView::RowsInView() const { return std::max(1, viewport()->height() / FList.ItemHeight()); }

int TListBoxView::RowAt(QPoint Point) const {
    if (Point.y() < 0 || Point.x() < 0 || Point.x() >= viewport()->width()) return -1;
    const long long Row = TopIndex() + static_cast<long long>(Point.y() / FList.ItemHeight());
    return Row < FList.ItemCount() ? static_cast<int>(Row) : -1;
}

QRect TListBoxView::RowRect(int Row) const {
    const int Height = FList.ItemHeight();
    const long long Y = static_cast<long long>(Row - TopIndex()) * Height;
    // Rows far out of view keep their true order; the limit leaves room for the row's bottom in int.
    constexpr long long Far = 1 << 30;
    return {0, static_cast<int>(std::clamp(Y, -Far, Far)), viewport()->width(), Height};
}

int TListBoxView::CaretRow() const { return std::max(FList.ItemIndex(), 0); }

void TListBoxView::UpdateScrollRange() {
    const int Rows = RowsInView();
    verticalScrollBar()->setPageStep(Rows);
    verticalScrollBar()->setRange(0, std::max(0, FList.ItemCount() - Rows));
}

void TListBoxView::Appended(int Row) {
    // The scroll bar answers each change of its range with a queued event of its own, so a run of
    // appends within one handler updates the range once, when the handler has finished.
    if (!FRangePending) {
        FRangePending = true;
        const auto Sync = [this] { SyncScrollRange(); };
        QMetaObject::invokeMethod(this, Sync, Qt::QueuedConnection);
    }
    if (Row - TopIndex() <= RowsInView()) viewport()->update(RowRect(Row));
}

void TListBoxView::SelectionChanged(int Old, int New) {
    viewport()->update(RowRect(std::max(Old, 0)));  // the old selection, or the focus rectangle on the first row
    if (New >= 0) {
        EnsureVisible(New);
        viewport()->update(RowRect(New));
    }
}

void TListBoxView::ItemHeightChanged() {
    UpdateScrollRange();
    viewport()->update();
}

void TListBoxView::ColorChanged() { viewport()->update(); }

void TListBoxView::SyncScrollRange() {
    if (!FRangePending) return;
    FRangePending = false;
    UpdateScrollRange();
}

void TListBoxView::EnsureVisible(int Row) {
    SyncScrollRange();
    const int Rows = RowsInView();
    if (Row < TopIndex())
        verticalScrollBar()->setValue(Row);
    else if (Row >= TopIndex() + Rows)
        verticalScrollBar()->setValue(Row - Rows + 1);
}

// Keeps the viewport and the scroll bar clear of the frame's device pixels: inside it by the
// whole logical pixels that cover them. The frame's width is its line width (a plain panel's);
// what it looks like, the style draws.
void TListBoxView::FitInsideFrame() {
    const qreal Ratio = devicePixelRatioF();
    setLineWidth(static_cast<int>(std::ceil(EdgeInDevicePixels(Ratio) / Ratio - 1e-9)));
}

// The frame around the list: a line in the palette's mid colour (the colour of Fusion's frame in
// its own palette), as many device pixels wide as the scale rounds to, from the control's first to
// its last device pixel on every side, as the panel's edge is drawn. The style's frame would lie
// between device pixels at 1.25 and 1.5, end a device pixel short of the control at 1.5 and 2,
// and has antialiased corners from Qt 6.11 on.
// The viewport and the scroll bar lie in whole logical pixels inside it, so a frame of a fraction
// of a logical pixel leaves a sliver between it and them, which is filled in the list's colour.
bool TListBoxView::event(QEvent* Event) {
    if (ChangesDevicePixelRatio(*Event)) FitInsideFrame();
    if (Event->type() != QEvent::Paint) return QAbstractScrollArea::event(Event);
    QPainter Painter(this);
    const qreal Ratio = Painter.device()->devicePixelRatioF();
    const int Edge = EdgeInDevicePixels(Ratio);
    const QRect Device = DeviceRect(*this, Ratio);
    Painter.scale(1 / Ratio, 1 / Ratio);
    Painter.fillRect(Device, palette().color(QPalette::Mid));
    Painter.fillRect(Device.adjusted(Edge, Edge, -Edge, -Edge), ToQColor(FList.Color(), palette(), TSurface::Field));
    return true;
}

// The rows lie on whole device pixels: each from the device pixel that its top rounds to up to the
// one that its bottom rounds to, as Qt rounds the area of a row that the view asks it to repaint.
// A row's highlight, its focus mark and its text then lie inside the pixels that a repaint of the
// row alone covers, and a partial repaint gives what a whole one gives at any scale. The text
// starts and stands on whole device pixels, as it does at a scale of one.
void TListBoxView::paintEvent(QPaintEvent* Event) {
    QPainter Painter(viewport());
    const QPalette& Colors = palette();
    const qreal Ratio = Painter.device()->devicePixelRatioF();
    const QTransform ToDevice = Painter.deviceTransform();
    const QTransform ToLogical = ToDevice.inverted();
    const QPointF Origin = ToDevice.map(QPointF(0, 0));  // the viewport's top left, in device pixels
    const auto DeviceX = [&](qreal X) { return static_cast<int>(std::lround(Origin.x() + X * Ratio)); };
    const auto DeviceY = [&](qreal Y) { return static_cast<int>(std::lround(Origin.y() + Y * Ratio)); };
    const auto RowPixels = [&](const QRect& Row) {
        return QRect(QPoint(DeviceX(Row.left()), DeviceY(Row.top())),
                     QPoint(DeviceX(Row.left() + Row.width()) - 1, DeviceY(Row.top() + Row.height()) - 1));
    };
    // Fills and the focus mark in device pixels; text in logical ones, where its font has its size.
    const auto InDevicePixels = [&] { Painter.setWorldTransform(ToLogical); };
    const auto InLogicalPixels = [&] { Painter.setWorldTransform(QTransform()); };

    const QRect Exposed = Event->rect();
    const QColor Background = ToQColor(FList.Color(), Colors, TSurface::Field);
    InDevicePixels();
    Painter.fillRect(ToDevice.mapRect(QRectF(Exposed)).toAlignedRect(), Background);
    const QColor TextColor = ToQColor(FList.Font().Color, Colors, TSurface::Field);
    const QFontMetricsF Metrics(font());
    const int Height = FList.ItemHeight();
    const int Count = FList.ItemCount();
    const int First = TopIndex() + std::max(0, Exposed.top()) / Height;
    const int Last = std::min(Count - 1, TopIndex() + std::max(0, Exposed.bottom()) / Height);
    for (int Row = First; Row <= Last; ++Row) {
        const QRect Rect = RowRect(Row);
        const bool Selected = Row == FList.ItemIndex();
        if (Selected) Painter.fillRect(RowPixels(Rect), Colors.color(QPalette::Highlight));
        // Centred in the row as the style centres a line, then moved to the nearest device pixel.
        const qreal Baseline = Rect.top() + (Height - Metrics.height()) / 2 + Metrics.ascent();
        const QPointF Start = ToLogical.map(QPointF(DeviceX(TextIndent), DeviceY(Baseline)));
        const std::string_view Text = FList.ItemText(Row);
        InLogicalPixels();
        Painter.setPen(Selected ? Colors.color(QPalette::HighlightedText) : TextColor);
        Painter.drawText(Start, QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size())));
        InDevicePixels();
    }
    // The style's focus mark inside the row, as many device pixels wide as the scale rounds to;
    // none when the row is out of view.
    if (hasFocus() && RowRect(CaretRow()).intersects(viewport()->rect())) {
        const QRect Pixels = RowPixels(RowRect(CaretRow()));
        QStyleOptionFocusRect Option;
        Option.initFrom(this);
        Option.backgroundColor = FList.ItemIndex() >= 0 ? Colors.color(QPalette::Highlight) : Background;
        Painter.setClipRect(Pixels, Qt::IntersectClip);
        for (int Line = 0; Line < EdgeInDevicePixels(Ratio) && 2 * Line < Pixels.height(); ++Line) {
            Option.rect = Pixels.adjusted(Line, Line, -Line, -Line);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &Option, &Painter, this);
        }
    }
}

void TListBoxView::resizeEvent(QResizeEvent* Event) {
    QAbstractScrollArea::resizeEvent(Event);
    UpdateScrollRange();
}

void TListBoxView::SelectFromMouse(QPoint Point) {
    if (const int Row = RowAt(Point); Row >= 0) FList.SelectAsUser(Row);
}

void TListBoxView::mousePressEvent(QMouseEvent* Event) {
    if (Event->button() == Qt::LeftButton) SelectFromMouse(Event->position().toPoint());
}

void TListBoxView::mouseMoveEvent(QMouseEvent* Event) {
    if (Event->buttons() & Qt::LeftButton) SelectFromMouse(Event->position().toPoint());
}

void TListBoxView::keyPressEvent(QKeyEvent* Event) {
    const int Count = FList.ItemCount();
    const int Current = FList.ItemIndex();
    const int Page = std::max(1, RowsInView() - 1);
    int Target;
    switch (Event->key()) {
        // A list of one column steps with Left and Right as with Up and Down.
        case Qt::Key_Up:
        case Qt::Key_Left: Target = Current < 0 ? 0 : Current - 1; break;
        case Qt::Key_Down:
        case Qt::Key_Right: Target = Current < 0 ? 0 : Current + 1; break;
        case Qt::Key_PageUp: Target = Current < 0 ? 0 : Current - Page; break;
        case Qt::Key_PageDown: Target = Current < 0 ? 0 : Current + Page; break;
        case Qt::Key_Home: Target = 0; break;
        case Qt::Key_End: Target = Count - 1; break;
        default:
            if (!Event->text().isEmpty() && Event->text().at(0).isPrint() &&
                !(Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
                TypeAhead(*Event);
                return;
            }
            Event->ignore();
            return;
    }
    if (Count > 0) FList.SelectAsUser(std::clamp(Target, 0, Count - 1));
}

void TListBoxView::TypeAhead(const QKeyEvent& Event) {
    const std::string Key = Event.text().toStdString();
    // Keys typed within the keyboard input interval of each other extend one search.
    const auto Now = std::chrono::steady_clock::now();
    const bool Continues = !FTyped.empty() && Now - FTypedAt < std::chrono::milliseconds(QApplication::keyboardInputInterval());
    FTyped = Continues ? FTyped + Key : Key;
    FTypedAt = Now;
    // Once longer than every entry, the text can match none, however long it grows.
    FTyped.resize(std::min(FTyped.size(), FList.LongestItem() + 1));

    // The same key again and again steps through the entries that begin with it; a longer text
    // may still match the selected entry itself.
    const bool Repeated = std::ranges::all_of(FTyped, [&](char C) { return C == FTyped.front(); });
    const std::string_view Prefix = Repeated ? std::string_view(FTyped).substr(0, Key.size()) : std::string_view(FTyped);
    const int Current = FList.ItemIndex();
    const int Start = Current < 0 ? 0 : Repeated ? Current + 1 : Current;
    if (const int Row = FList.FindItem(Prefix, Start); Row >= 0) FList.SelectAsUser(Row);
}

void TListBoxView::focusInEvent(QFocusEvent* Event) {
    QAbstractScrollArea::focusInEvent(Event);
    viewport()->update(RowRect(CaretRow()));
}

void TListBoxView::focusOutEvent(QFocusEvent* Event) {
    QAbstractScrollArea::focusOutEvent(Event);
    viewport()->update(RowRect(CaretRow()));
}
