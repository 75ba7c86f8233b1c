#pragma once

#include "ButtonModel.h"

#include <QPushButton>

// A button's widget: a push button that shows its button's caption and hands its clicks back. It
// also clicks on Enter while it has the focus; a plain Qt button outside a dialog clicks on Space
// only.
class TButtonView final : public QPushButton, public TButtonObserver {
public:
    explicit TButtonView(TButtonModel& Button);
    ~TButtonView() override;
    TButtonView(const TButtonView&) = delete;
    TButtonView& operator=(const TButtonView&) = delete;

protected:
    void keyPressEvent(QKeyEvent* Event) override;

private:
    void CaptionChanged() override;

    TButtonModel& FButton;
};
