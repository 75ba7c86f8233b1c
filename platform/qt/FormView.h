#pragma once

#include "FormModel.h"
#include "qt/FramePlacement.h"

#include <QWidget>

// A form's top-level window: its face in the form's colour, its caption as the window's title,
// and its outer frame where the form stores it. It tells the form when the user closes it or
// another client destroys it. To assistive technology it is a window, named by its caption.
class TFormView final : public QWidget, public TFormObserver {
public:
    explicit TFormView(TFormModel& Form);
    ~TFormView() override;
    TFormView(const TFormView&) = delete;
    TFormView& operator=(const TFormView&) = delete;

protected:
    // The face is drawn in the form's colour, resolved against the palette at each paint.
    void paintEvent(QPaintEvent* Event) override;
    bool event(QEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;

private:
    void CaptionChanged() override;
    void ColorChanged() override;
    void BoundsChanged() override;
    void Showing() override;
    void Shown() override;

    // The focused control shows its focus mark from the start, as after a Tab, and still once the
    // window has become active.
    void MarkFocusFromTheStart();

    TFormModel& FForm;
    TFramePlacement FPlacement;
};
