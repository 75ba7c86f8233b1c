#include "ListBoxView.h"

#include "qt/ColorMap.h"
#include "qt/DevicePixels.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {
// Whether a device pixel ratio is a whole number, at which the style's own drawing lies on whole
// device pixels as it does at a scale of one.
bool IsWholeRatio(qreal Ratio) { return std::abs(Ratio - std::round(Ratio)) < 1e-9; }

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
    // Typed keys are the list's own search, not a text to compose.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The program shows no menu of its own; a stock list's scroll bar would offer Qt's.
    verticalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);
    FitInsideFrame();
    // The view paints every pixel of its viewport itself, the background in the list's colour.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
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

// The scroll bar counts rows. Qt's list view would size it for the rows of a model of its own,
// of which it has none.
void TListBoxView::updateGeometries() { UpdateScrollRange(); }

void TListBoxView::UpdateScrollRange() {
    const int Rows = RowsInView();
    verticalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setPageStep(Rows);
    verticalScrollBar()->setRange(0, std::max(0, FList.ItemCount() - Rows));
}

// A scrolled view is painted again as a whole; only a few rows are ever in view.
void TListBoxView::scrollContentsBy(int, int) { viewport()->update(); }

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

// The frame around the list is the style's, as it draws a scroll area's frame, and as wide. At any
// other scale than one the style's lines would lie between device pixels (a line of a logical
// pixel covers one and a half of them at 1.5) or end a device pixel short of the control (Fusion's
// at 1.5 and 2); there the frame is drawn by the style in device pixels instead, once for each
// device pixel that the scale rounds to, each time a device pixel further in, and the viewport and
// the scroll bar lie clear of it, in the whole logical pixels that cover it.
void TListBoxView::FitInsideFrame() {
    const qreal Ratio = devicePixelRatioF();
    if (Ratio == 1) {
        setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        return;
    }
    const int StyleWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    const int Band = StyleWidth + EdgeInDevicePixels(Ratio) - 1;  // device pixels
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(static_cast<int>(std::ceil(Band / Ratio - 1e-9)));
}

// At other scales than one the frame is drawn from the control's first device pixel to its last,
// on the list's colour, so that nothing of the face shows between it and the entries.
bool TListBoxView::event(QEvent* Event) {
    if (ChangesDevicePixelRatio(*Event) || Event->type() == QEvent::StyleChange) FitInsideFrame();
    if (Event->type() != QEvent::Paint || frameShape() == QFrame::StyledPanel) return QListView::event(Event);
    QPainter Painter(this);
    const qreal Ratio = Painter.device()->devicePixelRatioF();
    const QRect Device = DeviceRect(*this, Ratio);
    Painter.scale(1 / Ratio, 1 / Ratio);
    Painter.fillRect(Device, ToQColor(FList.Color(), palette(), TSurface::Field));
    QStyleOptionFrame Option;
    initStyleOption(&Option);
    Option.frameShape = QFrame::StyledPanel;
    Option.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &Option, this);
    for (int Line = 0; Line < EdgeInDevicePixels(Ratio); ++Line) {
        Option.rect = Device.adjusted(Line, Line, -Line, -Line);
        style()->drawControl(QStyle::CE_ShapedFrame, &Option, &Painter, this);
    }
    return true;
}

// What the style is told of every row: what Qt's list view tells it, and an entry's text in the
// font's colour.
QStyleOptionViewItem TListBoxView::RowOption() const {
    QStyleOptionViewItem Option;
    initViewItemOption(&Option);
    Option.features = QStyleOptionViewItem::HasDisplay;
    Option.palette.setColor(QPalette::Text, ToQColor(FList.Font().Color, palette(), TSurface::Field));
    return Option;
}

// Each row in view is drawn by the style as an item view's row: its background, the selection,
// the text and the focus mark. At a whole scale that is all. At a fractional one the row's area
// lies between device pixels; there the row is drawn on whole device pixels instead (DrawRow).
void TListBoxView::paintEvent(QPaintEvent* Event) {
    QPainter Painter(viewport());
    const qreal Ratio = Painter.device()->devicePixelRatioF();
    const bool Whole = IsWholeRatio(Ratio);
    const QTransform ToDevice = Painter.deviceTransform();
    const QPointF Origin = ToDevice.map(QPointF(0, 0));  // the viewport's top left, in device pixels
    const auto RowPixels = [&](const QRect& Row) {
        const auto X = [&](qreal L) { return static_cast<int>(std::lround(Origin.x() + L * Ratio)); };
        const auto Y = [&](qreal L) { return static_cast<int>(std::lround(Origin.y() + L * Ratio)); };
        return QRect(QPoint(X(Row.left()), Y(Row.top())),
                     QPoint(X(Row.left() + Row.width()) - 1, Y(Row.top() + Row.height()) - 1));
    };

    const QRect Exposed = Event->rect();
    const QColor Background = ToQColor(FList.Color(), palette(), TSurface::Field);
    Painter.setWorldTransform(ToDevice.inverted());
    Painter.fillRect(ToDevice.mapRect(QRectF(Exposed)).toAlignedRect(), Background);
    Painter.setWorldTransform(QTransform());

    const QStyleOptionViewItem Common = RowOption();
    const int Height = FList.ItemHeight();
    const int First = TopIndex() + std::max(0, Exposed.top()) / Height;
    const int Last = std::min(FList.ItemCount() - 1, TopIndex() + std::max(0, Exposed.bottom()) / Height);
    const int Focused = hasFocus() && FList.ItemCount() > 0 ? CaretRow() : -1;
    const int Hovered = FHovered ? RowAt(*FHovered) : -1;
    for (int Row = First; Row <= Last; ++Row) {
        QStyleOptionViewItem Option = Common;
        Option.rect = RowRect(Row);
        const std::string_view Text = FList.ItemText(Row);
        Option.text = QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size()));
        if (Row == FList.ItemIndex()) Option.state |= QStyle::State_Selected;
        if (Row == Focused) Option.state |= QStyle::State_HasFocus;
        if (Row == Hovered) Option.state |= QStyle::State_MouseOver;
        if (Whole)
            style()->drawControl(QStyle::CE_ItemViewItem, &Option, &Painter, this);
        else
            DrawRow(Painter, Option, RowPixels(Option.rect), Background);
    }
}

// A row at a fractional scale, on the device pixels from the one that its top rounds to up to the
// one that its bottom rounds to, as Qt rounds the area of a row that the view asks it to repaint,
// so that a partial repaint gives what a whole one gives. The style draws the row into a picture of
// exactly those pixels: its panel stretched over all of them, the row itself at the scale with its
// text moved to start on a whole device pixel, and the focus mark in device pixels, as many wide as
// the scale rounds to. Nothing that the style draws can reach beyond the picture.
void TListBoxView::DrawRow(QPainter& Painter, const QStyleOptionViewItem& Option, const QRect& Pixels, const QColor& Background) {
    if (Pixels.isEmpty()) return;
    const qreal Ratio = Painter.device()->devicePixelRatioF();
    if (FRowPicture.width() < Pixels.width() || FRowPicture.height() < Pixels.height())
        FRowPicture = QImage(Pixels.size().expandedTo(FRowPicture.size()), QImage::Format_ARGB32_Premultiplied);
    QPainter Picture(&FRowPicture);
    Picture.fillRect(QRect(QPoint(0, 0), Pixels.size()), Background);
    Picture.setClipRect(QRect(QPoint(0, 0), Pixels.size()));
    Picture.setFont(font());
    const QRectF Rect(Option.rect);
    const qreal ScaleX = Pixels.width() / Rect.width();
    const qreal ScaleY = Pixels.height() / Rect.height();
    Picture.setWorldTransform(QTransform(ScaleX, 0, 0, ScaleY, -Rect.left() * ScaleX, -Rect.top() * ScaleY));
    style()->drawPrimitive(QStyle::PE_PanelItemViewItem, &Option, &Picture, this);
    // The style begins an item's text a focus frame's margin and a pixel inside the text's area.
    const int TextLeft = style()->subElementRect(QStyle::SE_ItemViewItemText, &Option, this).left() +
                         style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    const qreal TextX = (TextLeft - Rect.left()) * Ratio;
    Picture.setWorldTransform(
        QTransform(Ratio, 0, 0, Ratio, -Rect.left() * Ratio + std::round(TextX) - TextX, -Rect.top() * Ratio));
    QStyleOptionViewItem Unfocused = Option;
    Unfocused.state &= ~QStyle::State_HasFocus;
    style()->drawControl(QStyle::CE_ItemViewItem, &Unfocused, &Picture, this);
    Picture.setWorldTransform(QTransform());
    if ((Option.state & QStyle::State_HasFocus) != 0)
        DrawFocusMark(Picture, Option, QRect(QPoint(0, 0), Pixels.size()), EdgeInDevicePixels(Ratio));
    Picture.end();
    Painter.setWorldTransform(Painter.deviceTransform().inverted());
    Painter.drawImage(Pixels.topLeft(), FRowPicture, QRect(QPoint(0, 0), Pixels.size()));
    Painter.setWorldTransform(QTransform());
}

// The style's focus mark of an item view's row, drawn in device pixels inside Pixels, the row's,
// Lines times, each a device pixel inside the last.
void TListBoxView::DrawFocusMark(QPainter& Painter, const QStyleOptionViewItem& Row, const QRect& Pixels, int Lines) const {
    QStyleOptionFocusRect Option;
    Option.QStyleOption::operator=(Row);
    Option.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
    const QPalette::ColorGroup Group = (Row.state & QStyle::State_Enabled) != 0 ? QPalette::Normal : QPalette::Disabled;
    Option.backgroundColor =
        Row.palette.color(Group, (Row.state & QStyle::State_Selected) != 0 ? QPalette::Highlight : QPalette::Window);
    for (int Line = 0; Line < Lines && 2 * Line < Pixels.height(); ++Line) {
        Option.rect = Pixels.adjusted(Line, Line, -Line, -Line);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &Option, &Painter, this);
    }
}

void TListBoxView::resizeEvent(QResizeEvent* Event) {
    QListView::resizeEvent(Event);
    UpdateScrollRange();
}

// The row under the mouse is marked where the style asks for hover events, as on a stock list.
bool TListBoxView::viewportEvent(QEvent* Event) {
    switch (Event->type()) {
        case QEvent::HoverEnter:
        case QEvent::HoverMove: {
            const QPoint Point = static_cast<QHoverEvent*>(Event)->position().toPoint();
            if (!FHovered || RowAt(*FHovered) != RowAt(Point)) viewport()->update();
            FHovered = Point;
            return true;
        }
        case QEvent::HoverLeave:
            if (FHovered && RowAt(*FHovered) >= 0) viewport()->update();
            FHovered.reset();
            return true;
        default: return QListView::viewportEvent(Event);
    }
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

// A double click selects as a click does; a release does nothing more.
void TListBoxView::mouseDoubleClickEvent(QMouseEvent* Event) { mousePressEvent(Event); }

void TListBoxView::mouseReleaseEvent(QMouseEvent*) {}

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

// The focus mark comes and goes, and the selection takes the colours of an active list or of an
// inactive one.
void TListBoxView::focusInEvent(QFocusEvent* Event) {
    QListView::focusInEvent(Event);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    viewport()->update();
}

void TListBoxView::focusOutEvent(QFocusEvent* Event) {
    QListView::focusOutEvent(Event);
    viewport()->update();
}
