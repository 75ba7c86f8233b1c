#pragma once

class TListBoxView;

// Exposes list boxes to assistive technology: the list with role List, each entry a child with
// role ListItem, its text as its name, and the selected and focused states.
void InstallListBoxAccessibility();

// Tells assistive technology that the selection moved to Row (or to nothing, for -1).
void NotifySelectionChanged(TListBoxView& View, int Row);
// Tells assistive technology that the list took the focus.
void NotifyFocus(TListBoxView& View);
