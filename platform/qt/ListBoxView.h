#pragma once

#include <QAbstractScrollArea>

#include <chrono>
#include <string>

class TListBox;

// Draws a list box's entries itself, each one line high at its index times the item height, so
// that appending, painting and selecting cost the same at any number of entries. Scroll bar,
// focus rectangle, keyboard, mouse wheel and accessibility are provided here as well.
class TListBoxView final : public QAbstractScrollArea {
public:
    explicit TListBoxView(TListBox& ListBox);

    TListBox& ListBox() const { return FListBox; }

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

    // Called by the list box.
    void Appended();
    void SelectionChanged(int Old, int New);
    void ItemHeightChanged();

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
