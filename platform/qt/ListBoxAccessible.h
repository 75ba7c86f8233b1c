#pragma once

#include <QPoint>
#include <QRect>

class QAbstractScrollArea;
class TListBoxModel;

// Where a list's rows lie, as its view draws them: what assistive technology asks of the view,
// beside what it reads of the list itself.
class TListBoxRows {
public:
    virtual TListBoxModel& List() const = 0;
    // Where entry Row lies in the viewport, whether in view or not.
    virtual QRect RowRect(int Row) const = 0;
    // The entry at a point of the viewport, or -1.
    virtual int RowAt(QPoint Point) const = 0;
    // The entry that carries the keyboard focus: the selected one, else the first.
    virtual int CaretRow() const = 0;

protected:
    ~TListBoxRows() = default;
};

// Shows View, the view of a list box whose rows lie where Rows says, to assistive technology as a
// table of one column: each entry a row with its text as its name, the selected and focused
// states, and an action that selects it. For the view's life, an observer of the list tells
// assistive technology of each appended run of entries, each change of the selection and the
// list's focus.
void MakeListBoxAccessible(QAbstractScrollArea& View, TListBoxRows& Rows);
