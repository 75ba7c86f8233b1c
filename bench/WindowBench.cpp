// The main window at list sizes 0, 10^5 and 10^6 entries, on Qt's offscreen platform unless another
// is chosen. Run: build/default/bench/window_bench
// With a screen reader listening on the accessibility bus of an X server of its own:
// bench/screen-reader-in-xvfb build/default/bench/window_bench (the counter screen_reader says
// whether assistive technology was active).

#include "Application.h"
#include "BrightColors.h"
#include "Program.h"
#include "Unit1.h"
#include "qt/WidgetOf.h"
#include "runtime/Runtime.h"

#include <benchmark/benchmark.h>

#include <QAccessible>
#include <QApplication>
#include <QDeadlineTimer>
#include <QTest>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::vector<std::string> Catalogue() {
    std::vector<std::string> Texts;
    ListBrightColors([&](const TBrightColorEntry& Entry) { Texts.push_back(Entry.Text); });
    return Texts;
}

// A shown main window whose list holds Entries entries, whole catalogues and then a part of one.
std::unique_ptr<TForm1> MainWindow(long Entries) {
    auto Form = std::make_unique<TForm1>(Application);
    const auto Texts = Catalogue();
    for (long I = 0; I < Entries; ++I) Form->ListBox1->Items->Add(Texts[static_cast<std::size_t>(I) % Texts.size()]);
    Form->Show();
    if (!QTest::qWaitForWindowExposed(WidgetOf(*Form))) std::abort();
    QApplication::processEvents();
    return Form;
}

long ResidentBytes() {
    long Pages = 0;
    long Resident = 0;
    std::ifstream("/proc/self/statm") >> Pages >> Resident;
    return Resident * sysconf(_SC_PAGESIZE);
}

long HeapBytesInUse() { return static_cast<long>(mallinfo2().uordblks); }

void CountScreenReader(benchmark::State& State) { State.counters["screen_reader"] = QAccessible::isActive() ? 1 : 0; }

// Presses and releases keys on a widget as the keyboard does; each press returns once the widget
// has had both events and what they started has been handled. With a screen reader listening,
// Qt's accessibility bridge holds every key back until the accessibility registry has offered it
// to the screen reader, and then delivers a copy: only then is the key handled, as a user with a
// screen reader waits for it. Without that wait, keys would pile up far faster than the registry
// answers, its answers would time out ("keyEventError ... NoReply") and the time measured would
// not be the key's.
class TKeyboard final : public QObject {
public:
    explicit TKeyboard(QWidget* Target) : FTarget(Target) { Target->installEventFilter(this); }
    ~TKeyboard() override { FTarget->removeEventFilter(this); }
    TKeyboard(const TKeyboard&) = delete;
    TKeyboard& operator=(const TKeyboard&) = delete;

    void Press(Qt::Key Key) {
        FDelivered = 0;
        QTest::keyClick(FTarget, Key);
        QDeadlineTimer Deadline(10000);
        while (FDelivered < 2) {
            if (Deadline.hasExpired()) {
                std::fputs("a key was never delivered\n", stderr);
                std::abort();
            }
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        }
        QApplication::processEvents();
    }

protected:
    bool eventFilter(QObject*, QEvent* Event) override {
        if (Event->type() == QEvent::KeyPress || Event->type() == QEvent::KeyRelease) ++FDelivered;
        return false;
    }

private:
    QWidget* FTarget;
    int FDelivered = 0;
};

// A click on the button and the repaint that follows.
void Button1ClickWithRepaint(benchmark::State& State) {
    const long Size = State.range(0);
    auto Form = MainWindow(Size);
    CountScreenReader(State);
    for (auto _ : State) {
        Form->Button1->Click();
        QApplication::processEvents();
        // Each click appends 296 entries; the list is made again before it outgrows its size much.
        if (Form->ListBox1->Items->Count() > Size + 100L * 296) {
            State.PauseTiming();
            Form.reset();
            Form = MainWindow(Size);
            State.ResumeTiming();
        }
    }
}
BENCHMARK(Button1ClickWithRepaint)->Arg(0)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// Down and Up in turn in the focused list: the selection moves, the handler walks every entry and
// the panel and the two rows repaint.
void SelectionKeyPress(benchmark::State& State) {
    auto Form = MainWindow(State.range(0));
    QWidget* List = WidgetOf(*Form->ListBox1);
    List->setFocus();
    Form->ListBox1->SetItemIndex(static_cast<int>(State.range(0) / 2));
    CountScreenReader(State);
    TKeyboard Keyboard(List);
    bool Down = true;
    for (auto _ : State) {
        Keyboard.Press(Down ? Qt::Key_Down : Qt::Key_Up);
        Down = !Down;
    }
}
BENCHMARK(SelectionKeyPress)->Arg(1'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// The heap that assistive technology's view of the entries takes, per entry, once a tool has read
// the name of every one of 10^6 entries, one after the other.
void AccessibilityMemoryPerEntry(benchmark::State& State) {
    for (auto _ : State) {
        State.PauseTiming();
        auto Form = MainWindow(State.range(0));
        QAccessibleInterface* List = QAccessible::queryAccessibleInterface(WidgetOf(*Form->ListBox1));
        const long Before = HeapBytesInUse();
        State.ResumeTiming();
        qsizetype Characters = 0;
        for (int Row = 0; Row < List->childCount(); ++Row) Characters += List->child(Row)->text(QAccessible::Name).size();
        State.PauseTiming();
        const long After = HeapBytesInUse();
        benchmark::DoNotOptimize(Characters);
        State.counters["bytes_per_entry"] = static_cast<double>(After - Before) / Form->ListBox1->Items->Count();
        Form.reset();
        State.ResumeTiming();
    }
}
BENCHMARK(AccessibilityMemoryPerEntry)->Arg(1'000'000)->Iterations(1)->Unit(benchmark::kMillisecond);

// The handler's walk over every entry with one entry selected.
void ListBox1ClickWalk(benchmark::State& State) {
    auto Form = MainWindow(State.range(0));
    if (State.range(0) > 0) Form->ListBox1->SetItemIndex(static_cast<int>(State.range(0) / 2));
    for (auto _ : State) Form->ListBox1Click(Form->ListBox1);
}
BENCHMARK(ListBox1ClickWalk)->Arg(0)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// A type-ahead key press that matches no entry: the search reads every entry once.
void TypeAheadKeyPress(benchmark::State& State) {
    auto Form = MainWindow(State.range(0));
    QWidget* List = WidgetOf(*Form->ListBox1);
    List->setFocus();
    TKeyboard Keyboard(List);
    for (auto _ : State) Keyboard.Press(Qt::Key_Z);
}
BENCHMARK(TypeAheadKeyPress)->Arg(0)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// Resident memory above the empty window, per entry, at 10^6 entries appended by clicks.
void MemoryPerEntry(benchmark::State& State) {
    for (auto _ : State) {
        State.PauseTiming();
        auto Form = MainWindow(0);
        const long Before = ResidentBytes();
        // As a person appends them: each click handled in its own turn of the event loop.
        while (Form->ListBox1->Items->Count() < State.range(0)) {
            Form->Button1->Click();
            QApplication::processEvents();
        }
        QApplication::processEvents();
        const long After = ResidentBytes();
        State.counters["bytes_per_entry"] = static_cast<double>(After - Before) / Form->ListBox1->Items->Count();
        Form.reset();
        State.ResumeTiming();
    }
}
BENCHMARK(MemoryPerEntry)->Arg(1'000'000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    TRuntime Runtime(BrightColoursProgram());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
