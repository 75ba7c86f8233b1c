// The list beside a stock Qt list of the same place, size, font and entries, under every style that
// this machine has (Qt's own Fusion and Windows, and where installed Breeze and Kvantum), in the
// palette of the platform theme that the test runs under: its frame, its rows, the selection and
// the focus mark are the style's, pixel for pixel, in every state that the keyboard puts them in.
// Read from the screen at a scale of one.

#include "Gui.h"
#include "TestForm.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>

#include <cctype>
#include <string>
#include <utility>
#include <vector>

namespace {

// The program's own list: its place, size, item height and font.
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
           "  object ListBox1: TListBox\n"
           "    Left = 40\n"
           "    Top = 32\n"
           "    Width = 193\n"
           "    Height = 265\n"
           "    ItemHeight = 13\n"
           "    TabOrder = 1\n"
           "  end\n"
           "  object Panel1: TPanel\n"
           "    Left = 240\n"
           "    Top = 200\n"
           "    Width = 50\n"
           "    Height = 50\n"
           "  end\n"
           "end\n";
}

// The style of the whole application for one test, and the one before it afterwards.
class TApplicationStyle {
public:
    explicit TApplicationStyle(const char* Name) : FOld(QApplication::style()->name()) {
        QApplication::setStyle(QStyleFactory::create(Name));
    }
    ~TApplicationStyle() { QApplication::setStyle(QStyleFactory::create(FOld)); }
    TApplicationStyle(const TApplicationStyle&) = delete;
    TApplicationStyle& operator=(const TApplicationStyle&) = delete;

private:
    QString FOld;
};

QImage ListOnScreen(QWidget* List) {
    QWidget* Window = List->window();
    const QRect Place(List->mapTo(Window, QPoint(0, 0)), List->size());
    return Window->screen()->grabWindow(Window->winId(), Place.x(), Place.y(), Place.width(), Place.height()).toImage();
}

// The list once what the window system shows of it has stopped changing: a style may fade its
// marks in (Breeze's scroll bar takes the focus's colour over a fraction of a second).
QImage SettledListOnScreen(QWidget* List) {
    QImage Last = ListOnScreen(List);
    for (int Waited = 0; Waited < 2000; Waited += 20) {
        QTest::qWait(20);
        QImage Now = ListOnScreen(List);
        if (Now == Last) return Now;
        Last = std::move(Now);
    }
    ADD_FAILURE() << "the list never stopped changing";
    return Last;
}

// The first differing pixels of two pictures, for the failure's message.
std::string Differences(const QImage& Ours, const QImage& Stock) {
    if (Ours.size() != Stock.size()) return "sizes differ";
    std::string Text;
    int Count = 0;
    for (int Y = 0; Y < Ours.height(); ++Y)
        for (int X = 0; X < Ours.width(); ++X)
            if (Ours.pixel(X, Y) != Stock.pixel(X, Y) && ++Count <= 6)
                Text += " " + std::to_string(X) + "," + std::to_string(Y) + ": " + Ours.pixelColor(X, Y).name().toStdString() +
                        " against " + Stock.pixelColor(X, Y).name().toStdString() + ";";
    return Count == 0 ? "" : std::to_string(Count) + " pixels differ:" + Text;
}

// The program's window and a stock window of the same layout, each with the same entries and a
// button before the list in the order of Tab.
struct TBesideStock {
    explicit TBesideStock(int Entries) : Form(Application, Description()) {
        for (int I = 0; I < Entries; ++I) Form.ListBox1->Items->Add("$00C0" + std::to_string(1000 + I));
        Stock.setWindowTitle("Stock");
        Stock.resize(WidgetOf(Form)->size());
        Stock.setFont(WidgetOf(Form)->font());
        StockButton = new QPushButton("Button1", &Stock);
        StockButton->setGeometry(WidgetOf(*Form.Button1)->geometry());
        StockList = new QListWidget(&Stock);
        StockList->setGeometry(WidgetOf(*Form.ListBox1)->geometry());
        // Rows as high as the list's item height, which a style with roomier rows (Breeze, Kvantum)
        // would otherwise make higher.
        for (int I = 0; I < Entries; ++I) {
            auto* Item = new QListWidgetItem(QString::fromStdString("$00C0" + std::to_string(1000 + I)), StockList);
            Item->setSizeHint(QSize(1, Form.ListBox1->ItemHeight()));
        }
        for (QWidget* Window : {WidgetOf(Form), &Stock}) {
            Window->show();
            if (!QTest::qWaitForWindowExposed(Window)) ADD_FAILURE() << "a window was never exposed";
        }
    }
    ~TBesideStock() { WidgetOf(Form)->close(); }

    // Gives the window the keyboard and presses Keys in it, the first on its button.
    static void Press(QWidget* Window, QWidget* First, const std::vector<Qt::Key>& Keys) {
        Window->activateWindow();
        if (!QTest::qWaitForWindowActive(Window)) ADD_FAILURE() << "a window never became active";
        First->setFocus(Qt::OtherFocusReason);
        for (const Qt::Key Key : Keys) QTest::keyClick(QApplication::focusWidget(), Key);
    }

    TTestForm Form;
    QWidget Stock;
    QPushButton* StockButton = nullptr;
    QListWidget* StockList = nullptr;
};

// Each state as the keyboard makes it in either list: a stock list takes its first row as its
// current one when the focus comes in, so it selects the second with one Down where the program's,
// which selects nothing until asked, takes two.
struct TState {
    const char* Name;
    std::vector<Qt::Key> Ours, Stock;
};
const TState States[] = {
    {"nothing selected, no focus", {}, {}},
    {"the focus in the list, nothing selected", {Qt::Key_Tab}, {Qt::Key_Tab}},
    {"the second row selected, with the focus", {Qt::Key_Tab, Qt::Key_Down, Qt::Key_Down}, {Qt::Key_Tab, Qt::Key_Down}},
    {"the second row selected, the focus gone back to the button",
     {Qt::Key_Tab, Qt::Key_Down, Qt::Key_Down, Qt::Key_Tab},
     {Qt::Key_Tab, Qt::Key_Down, Qt::Key_Tab}},
    {"the last row selected, scrolled to it", {Qt::Key_Tab, Qt::Key_End}, {Qt::Key_Tab, Qt::Key_End}},
};

// GoogleTest names the suite after its fixture.
class StockList : public ::testing::TestWithParam<std::string> {};  // NOLINT(readability-identifier-naming)

TEST_P(StockList, FrameRowsSelectionAndFocusMarkAreTheStyles) {
    TApplicationStyle Style(GetParam().c_str());
    for (const TState& State : States) {
        SCOPED_TRACE(State.Name);
        TBesideStock Windows(40);
        // Each window is read while it is the active one.
        TBesideStock::Press(WidgetOf(Windows.Form), WidgetOf(*Windows.Form.Button1), State.Ours);
        const QImage Ours = SettledListOnScreen(WidgetOf(*Windows.Form.ListBox1));
        TBesideStock::Press(&Windows.Stock, Windows.StockButton, State.Stock);
        const QImage Stock = SettledListOnScreen(Windows.StockList);
        EXPECT_EQ(Differences(Ours, Stock), "");
    }
}

// The styles that Qt finds, but the proxies of the qt5ct and qt6ct themes, which only restyle
// another under their own platform theme.
std::vector<std::string> StylesOfThisMachine() {
    std::vector<std::string> Names;
    for (const QString& Key : QStyleFactory::keys())
        if (!Key.endsWith("ct-style")) Names.push_back(Key.toStdString());
    return Names;
}

INSTANTIATE_TEST_SUITE_P(Styles, StockList, ::testing::ValuesIn(StylesOfThisMachine()),
                         [](const ::testing::TestParamInfo<std::string>& Info) {
                             std::string Name;
                             for (const char C : Info.param) Name += std::isalnum(static_cast<unsigned char>(C)) ? C : '_';
                             return Name;
                         });

}  // namespace
