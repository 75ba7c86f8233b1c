#pragma once

#include <QPushButton>

// A button's widget: a push button that also clicks on Enter while it has the focus; a plain Qt
// button outside a dialog clicks on Space only.
class TButtonView final : public QPushButton {
protected:
    void keyPressEvent(QKeyEvent* Event) override;
};
