#pragma once

#include <QWidget>

class TForm;

// The form's top-level window. It places its outer frame once the window system has drawn one,
// and tells the form when the user closes it or another client destroys it.
class TFormView final : public QWidget {
public:
    explicit TFormView(TForm& Form);

    // The focused control shows its focus mark from the start, as after a Tab, and still once the
    // window has become active.
    void MarkFocusFromTheStart();

protected:
    // The face is drawn in the form's colour, resolved against the palette at each paint.
    void paintEvent(QPaintEvent* Event) override;
    bool event(QEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;

private:
    // A closed main form ends the program.
    void EndIfMain();

    TForm& FForm;
};
