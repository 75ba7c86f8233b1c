// How the controls look under the desktop's theme: the colours they take from its palette, the
// panel's edge and the list's frame at every scale factor, and the focus mark.

#include "Gui.h"
#include "TestForm.h"

#include <gtest/gtest.h>

#include <QScreen>
#include <QWindow>

#include <cmath>
#include <string>

namespace {

// A palette in which every role that the controls draw with has a colour of its own, as themes
// with a light list in a dark window give.
QPalette DistinctPalette(int Shift = 0) {
    QPalette Palette = QApplication::palette();
    const struct {
        QPalette::ColorRole Role;
        QColor Color;
    } Roles[] = {
        {QPalette::Window, {40, 44, 52}},     {QPalette::WindowText, {250, 200, 20}},
        {QPalette::Base, {245, 245, 235}},    {QPalette::Text, {20, 90, 200}},
        {QPalette::Button, {120, 30, 30}},    {QPalette::ButtonText, {10, 250, 10}},
        {QPalette::Light, {255, 255, 255}},   {QPalette::Dark, {0, 0, 0}},
        {QPalette::Highlight, {200, 0, 200}}, {QPalette::HighlightedText, {0, 255, 255}},
    };
    for (const auto& [Role, Color] : Roles)
        Palette.setColor(Role, QColor((Color.red() + Shift) % 256, (Color.green() + Shift) % 256, (Color.blue() + Shift) % 256));
    return Palette;
}

// Puts a palette on the whole application for one test, as the desktop does when its theme
// changes, and the old one back afterwards.
class TApplicationPalette {
public:
    explicit TApplicationPalette(const QPalette& Palette) : FOld(QApplication::palette()) { QApplication::setPalette(Palette); }
    ~TApplicationPalette() { QApplication::setPalette(FOld); }

private:
    QPalette FOld;
};

std::string Description(const std::string& FormColor, const std::string& FontColor) {
    return WithEveryControl(
        "object Form1: TTestForm\n"
        "  Width = 400\n"
        "  Height = 200\n"
        "  Color = " +
        FormColor +
        "\n"
        "  Font.Color = " +
        FontColor +
        "\n"
        "  Font.Height = -20\n"
        "  object Button1: TButton\n"  // holds the focus, away from the list's entries
        "    Left = 200\n"
        "    Top = 150\n"
        "  end\n"
        "  object ListBox1: TListBox\n"
        "    Left = 10\n"
        "    Top = 10\n"
        "    Width = 150\n"
        "    Height = 120\n"
        "    ItemHeight = 24\n"
        "  end\n"
        "  object Panel1: TPanel\n"
        "    Left = 200\n"
        "    Top = 10\n"
        "    Width = 150\n"
        "    Height = 100\n"
        "    Caption = 'HHHH'\n"
        "  end\n"
        "end\n");
}

// What the window shows on the screen: the window system's copy, not a fresh rendering.
QImage OnScreen(const TForm& Form) {
    QWidget* Window = WidgetOf(Form);
    return Window->screen()->grabWindow(Window->winId()).toImage();
}

QColor ScreenPixel(const QImage& Image, QPoint Logical) {
    const qreal Ratio = Image.devicePixelRatio();
    return Image.pixelColor(static_cast<int>(Logical.x() * Ratio), static_cast<int>(Logical.y() * Ratio));
}

// Whether Color is among the pixels of Area, the strokes of text drawn in it.
bool Shows(const QImage& Image, QRect Area, const QColor& Color) {
    const qreal Ratio = Image.devicePixelRatio();
    const QRect Device(QPoint(static_cast<int>(Area.left() * Ratio), static_cast<int>(Area.top() * Ratio)),
                       QPoint(static_cast<int>(Area.right() * Ratio), static_cast<int>(Area.bottom() * Ratio)));
    for (int Y = Device.top(); Y <= Device.bottom(); ++Y)
        for (int X = Device.left(); X <= Device.right(); ++X)
            if (Image.pixelColor(X, Y) == Color) return true;
    return false;
}

// What the window shows of each surface, read from the screen.
struct TSurfaces {
    QColor FormFace, PanelFace, ListBackground;
    bool EntryIn(const QColor& Color) const { return Entry.contains(Color); }
    bool CaptionIn(const QColor& Color) const { return Caption.contains(Color); }
    QList<QColor> Entry, Caption;
};

TSurfaces Read(const TTestForm& Form, const QList<QColor>& Candidates) {
    const QImage Image = OnScreen(Form);
    QWidget* Window = WidgetOf(Form);
    const QRect List = WidgetOf(*Form.ListBox1)->geometry();
    const QRect Panel = WidgetOf(*Form.Panel1)->geometry();
    TSurfaces Seen{ScreenPixel(Image, Window->rect().bottomRight() - QPoint(5, 5)),
                   ScreenPixel(Image, Panel.topLeft() + QPoint(8, 8)),
                   ScreenPixel(Image, List.bottomLeft() + QPoint(8, -8)),
                   {},
                   {}};
    // The first entry stands in the list's top row, the caption in the middle of the panel.
    QWidget* Viewport = ::Viewport(*Form.ListBox1);
    const QRect EntryRow(Viewport->mapTo(Window, QPoint(0, 0)), QSize(Viewport->width(), Form.ListBox1->ItemHeight()));
    const QRect CaptionArea(Panel.center() - QPoint(Panel.width() / 4, Panel.height() / 4), Panel.size() / 2);
    for (const QColor& Color : Candidates) {
        if (Shows(Image, EntryRow, Color)) Seen.Entry.push_back(Color);
        if (Shows(Image, CaptionArea, Color)) Seen.Caption.push_back(Color);
    }
    return Seen;
}

TEST(Colours, EachSurfaceTakesThePaletteRoleThatPlaysItsPart) {
    const QPalette Palette = DistinctPalette();
    TApplicationPalette Theme(Palette);
    const QColor Red(255, 0, 0);
    const QColor Green(0, 128, 0);
    const QColor Window = Palette.color(QPalette::Window);
    const QColor Base = Palette.color(QPalette::Base);
    const QColor WindowText = Palette.color(QPalette::WindowText);
    const QColor Text = Palette.color(QPalette::Text);
    const struct {
        const char* Name;
        const char* FormColor;
        const char* FontColor;
        QColor FormFace, EntryText, CaptionText;
    } Rows[] = {
        // The scheme's window text is the palette's text on a list, its window text on a face.
        {"scheme colours", "clBtnFace", "clWindowText", Window, Text, WindowText},
        // Colours given as RGB are drawn as given, on every surface.
        {"RGB colours", "$00008000", "$000000FF", Green, Red, Red},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        TTestForm Form(Application, Description(Row.FormColor, Row.FontColor));
        Form.ListBox1->Items->Add("HHHH");
        Form.Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(WidgetOf(Form)));
        const TSurfaces Seen = Read(Form, {WindowText, Text, Red});
        EXPECT_EQ(Seen.FormFace, Row.FormFace);
        EXPECT_EQ(Seen.PanelFace, Window);  // the panel keeps the scheme's face colour
        EXPECT_EQ(Seen.ListBackground, Base);
        EXPECT_EQ(Seen.Entry, QList<QColor>{Row.EntryText});
        EXPECT_EQ(Seen.Caption, QList<QColor>{Row.CaptionText});
        WidgetOf(Form)->close();
    }
}

TEST(Colours, APaletteChangeWhileRunningRedrawsEveryControlAndChangesNoStoredColour) {
    TApplicationPalette Theme(DistinctPalette());
    TTestForm Form(Application, Description("clBtnFace", "clWindowText"));
    Form.ListBox1->Items->Add("HHHH");
    Form.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(WidgetOf(Form)));

    const QPalette New = DistinctPalette(100);
    QApplication::setPalette(New);
    const QColor Window = New.color(QPalette::Window);
    const QList<QColor> Texts = {New.color(QPalette::WindowText), New.color(QPalette::Text)};
    // The window system shows the new colours once the controls have drawn again.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Read(Form, Texts).FormFace == Window; }));
    const TSurfaces Seen = Read(Form, Texts);
    EXPECT_EQ(Seen.FormFace, Window);
    EXPECT_EQ(Seen.PanelFace, Window);
    EXPECT_EQ(Seen.ListBackground, New.color(QPalette::Base));
    EXPECT_EQ(Seen.Entry, QList<QColor>{New.color(QPalette::Text)});
    EXPECT_EQ(Seen.Caption, QList<QColor>{New.color(QPalette::WindowText)});
    EXPECT_EQ(Form.Color(), clBtnFace);
    EXPECT_EQ(Form.Panel1->Color(), clBtnFace);
    EXPECT_EQ(Form.ListBox1->Color(), clWindow);
    EXPECT_EQ(Form.Font().Color, clWindowText);
    WidgetOf(Form)->close();
}

// A control drawn in device pixels: the grab, the control's size in device pixels as the scale
// rounds it (the grab's last pixel is the control's last one, so "flush" is its last row and
// column), and the width of an edge that lies on whole device pixels, as many as the scale rounds
// to.
struct TDeviceGrab {
    explicit TDeviceGrab(const TControl& Control)
        : Image(WidgetOf(Control)->grab().toImage()),
          Edge(std::max(1, static_cast<int>(std::lround(Image.devicePixelRatio())))),
          W(static_cast<int>(std::lround(WidgetOf(Control)->width() * Image.devicePixelRatio()))),
          H(static_cast<int>(std::lround(WidgetOf(Control)->height() * Image.devicePixelRatio()))) {}
    QImage Image;
    int Edge, W, H;
};

// ---- The panel's edge -------------------------------------------------------------------------

// Run at the scale factors 1, 1.25, 1.5 and 2. The edge lies on whole device pixels, as many as
// the scale rounds to: lit on the top and the left, shaded on the bottom and the right flush with
// the panel's last device pixel, the two meeting in a mitre at the top right and bottom left
// corners, where the shade takes the pixels on the diagonal. Inside it, the face and nothing else.
TEST(PanelEdge, IsCrispFlushAndMitredAtEveryScale) {
    TApplicationPalette Theme(DistinctPalette());
    TTestForm Form(Application, Description("clBtnFace", "clWindowText"));
    Form.Panel1->SetCaption("");
    Form.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(WidgetOf(Form)));
    const TDeviceGrab Grab(*Form.Panel1);
    ASSERT_EQ(Grab.Image.size(), QSize(Grab.W, Grab.H));
    const QImage& Panel = Grab.Image;
    const int Edge = Grab.Edge;
    const int W = Grab.W;
    const int H = Grab.H;
    const QColor Light = QApplication::palette().color(QPalette::Light);
    const QColor Dark = QApplication::palette().color(QPalette::Dark);
    const QColor Face = QApplication::palette().color(QPalette::Window);
    int Wrong = 0;
    for (int Y = 0; Y < H; ++Y) {
        for (int X = 0; X < W; ++X) {
            const int FromLitSides = std::min(X, Y);
            const int FromShadedSides = std::min(W - 1 - X, H - 1 - Y);
            QColor Expected = Face;
            if (std::min(FromLitSides, FromShadedSides) < Edge) Expected = FromLitSides < FromShadedSides ? Light : Dark;
            const QColor Seen = Panel.pixelColor(X, Y);
            if (Seen != Expected && ++Wrong <= 8)
                ADD_FAILURE() << "device pixel " << X << ',' << Y << " of " << W << 'x' << H << " is "
                              << Seen.name().toStdString() << ", not " << Expected.name().toStdString();
        }
    }
    EXPECT_EQ(Wrong, 0) << "device pixels off the rule";
    WidgetOf(Form)->close();
}

// ---- The list's frame -------------------------------------------------------------------------

// Run at the scale factors 1, 1.25, 1.5, 1.75 and 2. The list's frame is the style's, laid on whole
// device pixels: as many as the scale rounds to, on every side from the control's first device
// pixel to its last, in one colour; right inside it the list's background, and no pixel of the
// form's face between the two. The corners, where two sides meet, are as the style draws its own
// (Qt 6.11's Fusion rounds them).
TEST(ListFrame, IsCrispAndFlushAtEveryScale) {
    TApplicationPalette Theme(DistinctPalette());
    TTestForm Form(Application, Description("clBtnFace", "clWindowText"));
    Form.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(WidgetOf(Form)));
    const TDeviceGrab Grab(*Form.ListBox1);
    ASSERT_EQ(Grab.Image.size(), QSize(Grab.W, Grab.H));
    const QImage& List = Grab.Image;
    const int Edge = Grab.Edge;
    const int W = Grab.W;
    const int H = Grab.H;
    const QColor Frame = List.pixelColor(W / 2, 0);
    const QColor Background = QApplication::palette().color(QPalette::Base);
    const QColor Face = QApplication::palette().color(QPalette::Window);
    EXPECT_NE(Frame, Background);
    EXPECT_NE(Frame, Face);
    int Wrong = 0;
    const auto Check = [&](int X, int Y, const QColor& Expected) {
        const QColor Seen = List.pixelColor(X, Y);
        if (Seen != Expected && ++Wrong <= 8)
            ADD_FAILURE() << "device pixel " << X << ',' << Y << " of " << W << 'x' << H << " is " << Seen.name().toStdString()
                          << ", not " << Expected.name().toStdString();
    };
    for (int Band = 0; Band < Edge; ++Band) {
        for (int X = Edge; X < W - Edge; ++X) {
            Check(X, Band, Frame);
            Check(X, H - 1 - Band, Frame);
        }
        for (int Y = Edge; Y < H - Edge; ++Y) {
            Check(Band, Y, Frame);
            Check(W - 1 - Band, Y, Frame);
        }
    }
    // Right inside the frame, across the middle of each side (the list is empty: no scroll bar).
    Check(W / 2, Edge, Background);
    Check(W / 2, H - 1 - Edge, Background);
    Check(Edge, H / 2, Background);
    Check(W - 1 - Edge, H / 2, Background);
    EXPECT_EQ(Wrong, 0) << "device pixels off the rule";
    WidgetOf(Form)->close();
}

// ---- The focus mark ---------------------------------------------------------------------------

TEST(FocusMark, TheFirstControlShowsItFromTheStart) {
    TTestForm Form(Application, WithEveryControl("object Form1: TTestForm\n"
                                                 "  Width = 300\n"
                                                 "  Height = 200\n"
                                                 "  object Button1: TButton\n"
                                                 "    Width = 75\n"
                                                 "    Height = 25\n"
                                                 "    TabOrder = 0\n"
                                                 "  end\n"
                                                 "  object ListBox1: TListBox\n"
                                                 "    Top = 40\n"
                                                 "    Width = 100\n"
                                                 "    Height = 100\n"
                                                 "    TabOrder = 1\n"
                                                 "  end\n"
                                                 "end\n"));
    Form.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(WidgetOf(Form)));
    QWidget* Button = WidgetOf(*Form.Button1);
    ASSERT_EQ(FocusWidget(), Button);
    const QImage AtStart = Button->grab().toImage();
    // Tab round to the button again: the mark the user knows from the keyboard.
    PressKey(*Form.Button1, Qt::Key_Tab);
    ASSERT_EQ(FocusWidget(), WidgetOf(*Form.ListBox1));
    const QImage Unfocused = Button->grab().toImage();
    PressKey(*Form.ListBox1, Qt::Key_Tab);
    ASSERT_EQ(FocusWidget(), Button);
    EXPECT_EQ(AtStart, Button->grab().toImage());
    EXPECT_NE(AtStart, Unfocused);
    WidgetOf(Form)->close();
}

}  // namespace
