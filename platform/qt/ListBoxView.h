#pragma once

#include "ListBoxModel.h"
#include "qt/ListBoxAccessible.h"

#include <QAbstractScrollArea>

#include <chrono>
#include <string>
#include <string_view>

// Draws a list box's entries itself, each one line high at its index times the item height, so
// that appending, painting and selecting cost the same at any number of entries. Scroll bar,
// focus rectangle, keyboard and mouse wheel are provided here as well.
//
// It observes its list from its making to its end and reads the list through the list's model;
// where its rows lie, it tells assistive technology, which observes the list itself.
class TListBoxView final : public QAbstractScrollArea, public TListBoxObserver, public TListBoxRows {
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
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;

private:
    // What the list tells it.
    void Appended(int Row) override;
    void SelectionChanged(int Old, int New) override;
    void ItemHeightChanged() override;
    void ColorChanged() override;

    void UpdateScrollRange();
    // The range update that appends have left for later, made now.
    void SyncScrollRange();
    int RowsInView() const;  // whole rows
    void EnsureVisible(int Row);
    void SelectFromMouse(QPoint Point);
    // Selects the next entry that begins with what the user has just typed.
    void TypeAhead(const QKeyEvent& Event);

    TListBoxModel& FList;
    bool FRangePending = false;
    std::string FTyped;
    std::chrono::steady_clock::time_point FTypedAt;
};
