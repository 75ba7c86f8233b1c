#pragma once

#include "ListBoxModel.h"
#include "qt/ListBoxAccessible.h"

#include <QImage>
#include <QListView>
#include <QStyleOptionViewItem>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

// Shows a list box's entries, each one line high at its index times the item height, so that
// appending, painting and selecting cost the same at any number of entries. To the style it is
// Qt's list view, which it polishes and draws as a stock list: the frame and every row are the
// style's. But it holds no model of Qt's, whose layout would walk every row at each append: it
// reads the list itself, and the rows, scroll bar, keyboard and mouse are its own.
//
// It observes its list from its making to its end and reads the list through the list's model;
// where its rows lie, it tells assistive technology, which observes the list itself.
class TListBoxView final : public QListView, public TListBoxObserver, public TListBoxRows {
public:
    explicit TListBoxView(TListBoxModel& List);
    ~TListBoxView() override;
    TListBoxView(const TListBoxView&) = delete;
    TListBoxView& operator=(const TListBoxView&) = delete;

    TListBoxModel& List() const override { return FList; }
    QRect RowRect(int Row) const override;
    int RowAt(QPoint Point) const override;
    int CaretRow() const override;
    int TopIndex() const;
    // What the user has typed for the search in progress.
    const std::string& TypedText() const { return FTyped; }

protected:
    bool event(QEvent* Event) override;
    void FitInsideFrame();
    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    bool viewportEvent(QEvent* Event) override;
    void updateGeometries() override;
    void scrollContentsBy(int DX, int DY) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;

private:
    // What the list tells it.
    void Appended(int Row) override;
    void SelectionChanged(int Old, int New) override;
    void ItemHeightChanged() override;
    void ColorChanged() override;

    QStyleOptionViewItem RowOption() const;
    void DrawRow(QPainter& Painter, const QStyleOptionViewItem& Option, const QRect& Pixels, const QColor& Background);
    void DrawFocusMark(QPainter& Painter, const QStyleOptionViewItem& Row, const QRect& Pixels, int Lines) const;
    void UpdateScrollRange();
    // The range update that appends have left for later, made now.
    void SyncScrollRange();
    int RowsInView() const;  // whole rows
    void EnsureVisible(int Row);
    void SelectFromMouse(QPoint Point);
    // Selects the next entry that begins with what the user has just typed.
    void TypeAhead(const QKeyEvent& Event);

    TListBoxModel& FList;
    QImage FRowPicture;              // where a row is drawn at a fractional scale
    std::optional<QPoint> FHovered;  // where the mouse is over the viewport, when the style marks it
    bool FRangePending = false;
    std::string FTyped;
    std::chrono::steady_clock::time_point FTypedAt;
};
