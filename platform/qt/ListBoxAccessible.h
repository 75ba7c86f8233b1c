#pragma once

class TListBoxView;

// Exposes list boxes to assistive technology as tables of one column: each entry a row with its
// text as its name, the selected and focused states, and an action that selects it.
void InstallListBoxAccessibility();

// Tells assistive technology that the selection moved from Old to New (either may be -1).
void NotifySelectionChanged(TListBoxView& View, int Old, int New);
// Tells assistive technology that the list took the focus.
void NotifyFocus(TListBoxView& View);
// Tells assistive technology that the entries First to Last were appended.
void NotifyRowsInserted(TListBoxView& View, int First, int Last);
