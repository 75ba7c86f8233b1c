#pragma once

#include "ListBox.h"

#include <QAbstractScrollArea>

#include <chrono>
#include <string>
#include <string_view>

// Draws a list box's entries itself, each one line high at its index times the item height, so
// that appending, painting and selecting cost the same at any number of entries. Scroll bar,
// focus rectangle, keyboard, mouse wheel and accessibility are provided here as well.
//
// What it shows, it reads from the list; what the list changes, the list tells it as its
// observer; what it shows, it tells assistive technology through its own small interface below.
class TListBoxView final : public QAbstractScrollArea, public TListBoxObserver {
public:
    explicit TListBoxView(TListBox& ListBox);

    // The rows that the view shows: one an entry of the list.
    int RowCount() const;
    std::string_view RowText(int Row) const;
    // The selected row, or -1.
    int SelectedRow() const;
    // The entry at a point of the viewport, or -1.
    int RowAt(QPoint Point) const;
    // Where entry Row lies in the viewport, whether in view or not.
    QRect RowRect(int Row) const;
    // Selects entry Row as the user does, for assistive technology.
    void SelectAsUser(int Row);
    // The entry that carries the keyboard focus: the selected one, else the first.
    int CaretRow() const;
    int TopIndex() const;
    // What the user has typed for the search in progress.
    const std::string& TypedText() const { return FTyped; }

    // What the list tells it.
    void Appended(int Row) override;
    void SelectionChanged(int Old, int New) override;
    void ItemHeightChanged() override;
    void ColorChanged() override;

protected:
    bool event(QEvent* Event) override;
    void FitInsideFrame();
    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;

private:
    void UpdateScrollRange();
    // The range update that appends have left for later, made now.
    void SyncScrollRange();
    int RowsInView() const;  // whole rows
    void EnsureVisible(int Row);
    void SelectFromMouse(QPoint Point);
    // Selects the next entry that begins with what the user has just typed.
    void TypeAhead(const QKeyEvent& Event);

    TListBox& FListBox;
    bool FRangePending = false;
    int FFirstUnannounced = -1;  // the first appended entry that assistive technology has not been told of
    std::string FTyped;
    std::chrono::steady_clock::time_point FTypedAt;
};
