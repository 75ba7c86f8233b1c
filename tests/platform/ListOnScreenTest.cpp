// The list as the window system shows it after the partial repaints that moving the selection
// makes: the same pixels as a whole repaint of the same state, the highlight on the selected row
// alone, and the entries' text on whole device pixels. Read from the screen, not from a fresh
// rendering, at every scale factor that the tests run at.

#include "Gui.h"
#include "TestForm.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QScreen>
#include <QScrollBar>

#include <cmath>
#include <string>
#include <vector>

namespace {

// The program's own list: its place, size, item height and font, so that rows lie between device
// pixels at the fractional scales as they do in the window the user sees.
std::string Description() {
    return "object Form1: TTestForm\n"
           "  Width = 320\n"
           "  Height = 360\n"
           "  Font.Height = -11\n"
           "  object Button1: TButton\n"
           "    Left = 240\n"
           "    Top = 8\n"
           "    Width = 50\n"
           "    Height = 25\n"
           "    TabOrder = 0\n"
           "  end\n"
           "  object Panel1: TPanel\n"
           "    Left = 240\n"
           "    Top = 200\n"
           "    Width = 50\n"
           "    Height = 50\n"
           "  end\n"
           "  object ListBox1: TListBox\n"
           "    Left = 40\n"
           "    Top = 32\n"
           "    Width = 193\n"
           "    Height = 265\n"
           "    ItemHeight = 13\n"
           "    TabOrder = 1\n"
           "  end\n"
           "end\n";
}

// A span of rows of device pixels, from the first to the last; empty when First is -1.
struct TSpan {
    int First = -1, Last = -2;
};

// A shown form whose list holds Entries and has the keyboard focus, reached by the keyboard so that
// the focus mark shows.
struct TListOnScreen {
    explicit TListOnScreen(const std::vector<std::string>& Entries) : Form(Application, Description()) {
        for (const std::string& Entry : Entries) Form.ListBox1->Items->Add(Entry);
        Form.Show();
        Window = WidgetOf(Form);
        List = WidgetOf(*Form.ListBox1);
        if (!QTest::qWaitForWindowExposed(Window)) ADD_FAILURE() << "the window was never exposed";
        Window->activateWindow();
        if (!QTest::qWaitForWindowActive(Window)) ADD_FAILURE() << "the window never became active";
        Viewport(*Form.ListBox1)->installEventFilter(&Paints);
        PressKey(*Form.Button1, Qt::Key_Tab);
        if (FocusWidget() != List) ADD_FAILURE() << "Tab did not take the focus to the list";
        Settle();
    }
    ~TListOnScreen() { Window->close(); }

    // Presses a key on the list and waits until the window system has what it repainted.
    void Press(Qt::Key Key) {
        PressKey(*Form.ListBox1, Key);
        Settle();
    }
    void Type(const char* Text) {
        TypeText(*Form.ListBox1, Text);
        Settle();
    }
    void Settle() {
        const int Before = Paints.Count;
        // A step that repaints nothing is seen as such once the wait is over.
        (void)QTest::qWaitFor([&] { return Paints.Count > Before; }, 500);
        QTest::qWait(20);
    }

    int TopIndex() const { return static_cast<QAbstractScrollArea*>(List)->verticalScrollBar()->value(); }
    QImage Screen() const {
        return Window->screen()->grabWindow(Window->winId(), 0, 0, Window->width(), Window->height()).toImage();
    }
    qreal Ratio() const { return Window->devicePixelRatioF(); }
    // The device pixels of a rectangle of the window, rounded as Qt rounds what it fills.
    QRect DeviceRect(const QRect& Logical) const {
        const auto Round = [&](int V) { return static_cast<int>(std::lround(V * Ratio())); };
        return {QPoint(Round(Logical.left()), Round(Logical.top())),
                QPoint(Round(Logical.left() + Logical.width()) - 1, Round(Logical.top() + Logical.height()) - 1)};
    }
    QRect ListOnScreen() const { return DeviceRect(List->geometry()); }
    QRect ViewportOnScreen() const {
        QWidget* Inner = Viewport(*Form.ListBox1);
        return DeviceRect(QRect(Inner->mapTo(Window, QPoint(0, 0)), Inner->size()));
    }
    // The device pixels of the Width logical pixels at the left of the row Row of the view.
    QRect RowOnScreen(int Row, int Width) const {
        const int Height = Form.ListBox1->ItemHeight();
        const QPoint Top = Viewport(*Form.ListBox1)->mapTo(Window, QPoint(0, Row * Height));
        return DeviceRect(QRect(Top, QSize(Width, Height)));
    }
    // The rows of device pixels that differ from the list's background in a column of the viewport
    // that no entry's text reaches, as one span from the first to the last.
    TSpan MarkedRows(const QImage& Screen) const {
        const QRect Inner = ViewportOnScreen();
        const int Column = Inner.left() + Inner.width() * 3 / 4;
        const QRgb Background = QApplication::palette().color(QPalette::Base).rgb();
        TSpan Span;
        for (int Y = Inner.top(); Y <= Inner.bottom(); ++Y) {
            if (Screen.pixel(Column, Y) == Background) continue;
            if (Span.First < 0) Span.First = Y;
            Span.Last = Y;
        }
        return Span;
    }
    // The list as the screen shows it, and as it shows it once the list has been painted whole.
    QImage ListNow() const { return Screen().copy(ListOnScreen()); }
    QImage ListRepaintedWhole() const {
        List->repaint();
        Viewport(*Form.ListBox1)->repaint();
        return ListNow();
    }

    TEventCounter Paints{QEvent::Paint};
    TTestForm Form;
    QWidget* Window = nullptr;
    QWidget* List = nullptr;
};

std::vector<std::string> Numbered(int Count) {
    std::vector<std::string> Entries;
    Entries.reserve(static_cast<std::size_t>(Count));
    for (int I = 0; I < Count; ++I) Entries.push_back("Entry " + std::to_string(I));
    return Entries;
}

int DifferingPixels(const QImage& A, const QImage& B) {
    if (A.size() != B.size()) return A.width() * A.height();
    int Count = 0;
    for (int Y = 0; Y < A.height(); ++Y)
        for (int X = 0; X < A.width(); ++X) Count += A.pixel(X, Y) != B.pixel(X, Y);
    return Count;
}

// Each step moves the selection (and the focus mark with it) to a row in view or out of it. After
// each, what the screen shows of the list equals a whole repaint of it.
TEST(ListOnScreen, APartialRepaintGivesWhatAWholeRepaintGives) {
    TListOnScreen Shown(Numbered(60));
    const struct {
        const char* Name;
        Qt::Key Key;
    } Steps[] = {
        {"Down", Qt::Key_Down},      {"Down", Qt::Key_Down}, {"End", Qt::Key_End},
        {"Up", Qt::Key_Up},          {"Up", Qt::Key_Up},     {"Up", Qt::Key_Up},
        {"Page Up", Qt::Key_PageUp}, {"Home", Qt::Key_Home}, {"Page Down", Qt::Key_PageDown},
        {"Down", Qt::Key_Down},      {"Up", Qt::Key_Up},
    };
    std::string Path;
    for (const auto& Step : Steps) {
        Path += std::string(Path.empty() ? "" : ", ") + Step.Name;
        SCOPED_TRACE(Path);
        Shown.Press(Step.Key);
        const QImage Partial = Shown.ListNow();
        EXPECT_EQ(DifferingPixels(Partial, Shown.ListRepaintedWhole()), 0) << "device pixels that the repaint left wrong";
    }
}

// The highlight lies on the selected row's device pixels and nowhere else: in a column that no
// text reaches, every pixel outside the row is the list's background, and the row is marked from
// its first device pixel to its last. The focus mark stays inside it.
TEST(ListOnScreen, TheHighlightMovesWithTheSelectionAndStaysInsideItsRow) {
    TListOnScreen Shown(Numbered(60));
    const QRect Inner = Shown.ViewportOnScreen();
    const Qt::Key Keys[] = {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_PageDown,
                            Qt::Key_End,  Qt::Key_Up,   Qt::Key_Up,   Qt::Key_Up, Qt::Key_Home};
    for (const Qt::Key Key : Keys) {
        Shown.Press(Key);
        const int Row = Shown.Form.ListBox1->ItemIndex() - Shown.TopIndex();
        SCOPED_TRACE("selected row " + std::to_string(Shown.Form.ListBox1->ItemIndex()) + ", " + std::to_string(Row) +
                     " in view");
        const QRect Expected = Shown.RowOnScreen(Row, 1);
        const TSpan Marked = Shown.MarkedRows(Shown.Screen());
        EXPECT_EQ(Marked.First, std::max(Expected.top(), Inner.top()));
        EXPECT_EQ(Marked.Last, std::min(Expected.bottom(), Inner.bottom()));
    }
}

// The same key again and again steps through the entries that begin with it, and the screen shows
// each in turn.
TEST(ListOnScreen, TheSameKeyAgainShowsTheNextEntryThatBeginsWithIt) {
    TListOnScreen Shown({"apple", "banana", "avocado", "blueberry", "apricot", "cherry"});
    for (const int Expected : {0, 2, 4, 0}) {
        Shown.Type("a");
        SCOPED_TRACE("expected entry " + std::to_string(Expected));
        EXPECT_EQ(Shown.Form.ListBox1->ItemIndex(), Expected);
        const QRect Row = Shown.RowOnScreen(Expected, 1);
        const TSpan Marked = Shown.MarkedRows(Shown.Screen());
        EXPECT_EQ(Marked.First, Row.top());
        EXPECT_EQ(Marked.Last, Row.bottom());
    }
}

// An entry's text starts on a whole device pixel: drawn afresh in the list's font and colours, it
// comes nearest to what the screen shows from a whole-pixel origin, nearer than from any origin a
// quarter, a half or three quarters of a device pixel to either side. Text that starts between
// device pixels (3.75 of them into the list at 1.25, as it did) comes nearest from a fractional
// origin. (The font's hinting puts the baseline on a whole pixel wherever it is asked to be.)
TEST(ListOnScreen, AnEntrysTextStandsOnWholeDevicePixels) {
    TListOnScreen Shown(Numbered(5));
    const int Row = 2;  // neither selected nor marked with the focus
    const QRect Pixels = Shown.RowOnScreen(Row, 60);
    const QImage Seen = Shown.Screen().copy(Pixels).convertToFormat(QImage::Format_RGB32);
    const qreal Ratio = Shown.Ratio();
    const QPalette& Colors = Shown.List->palette();
    // The pixels that differ when the entry is drawn with its baseline's start at Origin, in the
    // crop's device pixels.
    const auto Differing = [&](QPointF Origin) {
        QImage Drawn(Seen.size(), QImage::Format_RGB32);
        Drawn.fill(Colors.color(QPalette::Base));
        QPainter Painter(&Drawn);
        Painter.translate(Origin);
        Painter.scale(Ratio, Ratio);
        Painter.setFont(Shown.List->font());
        Painter.setPen(Colors.color(QPalette::Text));
        Painter.drawText(QPointF(0, 0), QString::fromStdString("Entry " + std::to_string(Row)));
        Painter.end();
        return DifferingPixels(Drawn, Seen);
    };
    QPoint Best;
    int Least = Seen.width() * Seen.height();
    for (int X = 0; X <= 8; ++X)
        for (int Baseline = 0; Baseline <= Seen.height(); ++Baseline)
            if (const int Count = Differing(QPointF(X, Baseline)); Count < Least) {
                Least = Count;
                Best = {X, Baseline};
            }
    for (const qreal DX : {-0.75, -0.5, -0.25, 0.25, 0.5, 0.75}) {
        const QPointF Origin = QPointF(Best) + QPointF(DX, 0);
        EXPECT_GT(Differing(Origin), Least) << "drawn from " << Origin.x() << ',' << Origin.y()
                                            << " the entry comes as near the screen as from " << Best.x() << ',' << Best.y();
    }
}

}  // namespace
