// Long work as the user sees it: the progress window shows only when the work lasts,
// says how far it has got, stops the work on request, and the windows stay painted
// but take no input meanwhile. Cancelling each of the three operations half-way leaves
// on disk what was whole before.
#include "windows/LongWork.h"

#include "WindowsFixture.h"
#include "builder/Errors.h"
#include "builder/ImagePages.h"
#include "builder/ProgressTexts.h"
#include "copy_gate.h"
#include "platform/qt/ProgressWindow.h"
#include "windows/Unit1.h"
#include "windows/Unit2.h"
#include "windows/Words.h"

#include <QTest>
#include <QTimer>
#include <chrono>
#include <functional>
#include <set>
#include <thread>

namespace vernisel::test {
namespace {

using namespace std::chrono_literals;

// Only guards against a hang: a test that waits longer has failed.
constexpr auto kGiveUp = 60s;

// The code under test makes the window itself, so the tests have no pointer to it and search the
// application's top-level widgets. A hidden progress window counts as none.
qt::ProgressWindow* ShownProgressWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* window = qobject_cast<qt::ProgressWindow*>(widget);
        if (window != nullptr && window->isVisible()) {
            return window;
        }
    }
    return nullptr;
}

// Counts how often a progress window is shown.
class ShowCounter : public QObject {
public:
    // A filter on the application object sees the events of all objects in the main thread,
    // including a window that does not exist yet. The destructor takes it off again.
    ShowCounter() { qApp->installEventFilter(this); }
    ~ShowCounter() override { qApp->removeEventFilter(this); }
    int shows = 0;

protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        if (event->type() == QEvent::Show && qobject_cast<qt::ProgressWindow*>(target) != nullptr) {
            ++shows;
        }
        // False lets the event go on to its target, so counting changes nothing.
        return false;
    }
};

// While the test waits in a handler, runs `act` once, as soon as a progress window is
// shown and `ready` holds for it. Gives up after kGiveUp: then it stops the work
// itself, so that the test ends, and the test fails on `acted`.
class WhenProgressShows : public QObject {
public:
    WhenProgressShows(std::function<bool(qt::ProgressWindow&)> ready,
                      std::function<void(qt::ProgressWindow&)> act)
        : ready_(std::move(ready)), act_(std::move(act)) {
        // The timer runs in the main thread's event loop, so it goes on firing while a click
        // handler waits for its work in a loop of its own. Polling starts in the constructor,
        // hence the object has to exist before the work is begun.
        timer_.setInterval(10);
        connect(&timer_, &QTimer::timeout, this, [this] { Poll(); });
        timer_.start();
        clock_.start();
    }
    // Lets go of a copy still held at the gate even when act did not run, so that the work can
    // end.
    ~WhenProgressShows() override { copy_gate_open(); }

    // Tests must check this flag: the expectations inside act are not run at all when the window
    // did not show, and would then pass unnoticed.
    bool acted = false;

private:
    void Poll() {
        qt::ProgressWindow* window = ShownProgressWindow();
        if (!acted && window != nullptr && ready_(*window)) {
            // Set, and the timer stopped, before act is called: act may wait with qWaitFor, which
            // handles events, and a further poll there would run it a second time.
            acted = true;
            timer_.stop();
            act_(*window);
            return;
        }
        if (std::chrono::milliseconds(clock_.elapsed()) > kGiveUp) {
            timer_.stop();
            // The gate goes first, because work held in a copy cannot look at a stop request until
            // the copy goes on.
            copy_gate_open();
            if (window != nullptr) {
                emit window->StopRequested();
            }
        }
    }

    std::function<bool(qt::ProgressWindow&)> ready_;
    std::function<void(qt::ProgressWindow&)> act_;
    QTimer timer_;
    QElapsedTimer clock_;
};

// For tests that need nothing more than the window being there, whatever its labels say so far.
bool Always(qt::ProgressWindow&) {
    return true;
}

void Cancel(qt::ProgressWindow& window) {
    QTest::mouseClick(window.CancelButton(), Qt::LeftButton);
}

// Stands for a builder call that goes on until it is asked to stop.
void WaitForStop(WorkObserver& observer) {
    // Runs on the work's own thread, where sleeping does not hold up the windows. The time limit
    // turns a stop that did not arrive into a failed check instead of a hang.
    const auto end = std::chrono::steady_clock::now() + kGiveUp;
    while (!observer.StopRequested() && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(1ms);
    }
}

class LongWorkTest : public WindowsTest {
protected:
    void TearDown() override {
        // The gate's settings do not belong to the fixture and would hold up copies in later
        // tests, so they are undone before the rest is torn down.
        copy_gate_watch("");
        copy_gate_watch_writes("");
        copy_gate_open();
        WindowsTest::TearDown();
    }

    // A source of three photos, the middle one big enough to take many slices.
    void MakePhotos() {
        source_ = MakeFolder("photos");
        dest_ = MakeFolder("album");
        // The list's order is what the tests lean on: a.jpg becomes image 1 and is done before
        // b.jpg is begun, and c.jpg is still to come while b.jpg is held.
        WriteFile(source_ + "/a.jpg", "photo a");
        WriteFile(source_ + "/b.jpg", Big());
        WriteFile(source_ + "/c.jpg", "photo c");
        ChooseFolders(source_, dest_);
    }
    static QByteArray Big() {
        // 16 << 20 is 16777216 bytes, or 16 MB. The first four bytes are replaced, not added, and
        // differ from the rest, so a copy that mixed up its beginning would not compare equal.
        QByteArray bytes(16 << 20, 'b');
        bytes.replace(0, 4, "HEAD");
        return bytes;
    }

    std::string source_;
    std::string dest_;
};

TEST_F(LongWorkTest, QuickWorkShowsNoProgressWindow) {
    // In place before the first click, so it covers all three operations: the import, the start
    // page and the image pages.
    const ShowCounter counter;
    MakePhotos();
    // Replaces the 16 MB file with a few bytes, so that nothing in this test has a reason to last.
    WriteFile(source_ + "/b.jpg", "photo b");
    ImportAndGoOn();
    TypeCount("3");
    QTest::mouseClick(qt::Widget(Form2->RadioButton1), Qt::LeftButton);
    QTest::mouseClick(qt::Widget(Form2->Button2), Qt::LeftButton);
    QTest::mouseClick(qt::Widget(Form2->Button1), Qt::LeftButton);

    EXPECT_EQ(ReadFile(dest_ + "/wwws/images/3.jpg"), "photo c");
    EXPECT_TRUE(Exists(dest_ + "/index.html"));
    EXPECT_TRUE(Exists(dest_ + "/wwws/3.html"));
    EXPECT_TRUE(Application->Terminated());
    EXPECT_EQ(counter.shows, 0);
}

TEST_F(LongWorkTest, LongWorkShowsHowFarItHasGotAndStopsOnRequest) {
    // Groups of three digits in the counts are parted by a no-break space. Spelled by its code
    // here, because in the source it would look like a plain space.
    const QString nbsp(QChar(0x00A0));
    struct Case {
        const char* name;
        WorkStage stage;
        std::function<void(WorkObserver&)> report; // what the work has told so far
        QString operation;
        QString count;
        QString item;   // empty: no item line
        QString amount; // empty: no amount line
        std::function<void(qt::ProgressWindow&)> stop;
    };
    const Case cases[] = {
        {"import, stopped by the button", WorkStage::Import,
         [](WorkObserver& o) {
             o.Begin(4, 0);
             o.BeginItem(0, "a.jpg");
             // Amounts add up over the files: 3 MB of a.jpg and 1536 KB of the next make 4.5 MB.
             // The count takes in ended files only, hence 1 of 4 while the second is under way.
             o.Copied(3 << 20);
             o.EndItem(0);
             o.BeginItem(1, "Фото с моря.jpg");
             o.Copied(1536 << 10);
         },
         "Копирование изображений…", "Обработано файлов: 1 из 4", "Фото с моря.jpg",
         "Скопировано: 4,5 МБ", Cancel},
        {"image pages, stopped by Esc", WorkStage::ImagePages,
         [](WorkObserver& o) {
             // A million pages begun and 1234 ended. The items have no names and no bytes are
             // reported, so the item line and the amount line stay hidden.
             o.Begin(1000000, 0);
             for (std::uint64_t i = 0; i < 1234; ++i) {
                 o.BeginItem(i, {});
                 o.EndItem(i);
             }
         },
         "Создание страниц…",
         "Создано страниц: 1" + nbsp + "234 из 1" + nbsp + "000" + nbsp + "000", "", "",
         [](qt::ProgressWindow& w) { QTest::keyClick(&w, Qt::Key_Escape); }},
        {"start page, stopped by the close box", WorkStage::StartPage,
         [](WorkObserver& o) {
             o.Begin(12, 0);
             o.BeginItem(0, {});
             o.EndItem(0);
         },
         "Создание стартовой страницы…", "Записано строк: 1 из 12", "", "",
         [](qt::ProgressWindow& w) { w.close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set just before RunLongWork below; the lambda reads it by reference when the window
        // shows.
        std::chrono::steady_clock::time_point started;
        std::chrono::steady_clock::duration shownAfter{};
        const WhenProgressShows check(Always, [&](qt::ProgressWindow& w) {
            // Taken before the waits that follow. Polling every 10 ms can make the measured time
            // longer than the real one but not shorter, so the comparison with kProgressDelay
            // below stays fair.
            shownAfter = std::chrono::steady_clock::now() - started;
            // The figures show after the next refresh.
            static_cast<void>(
                QTest::qWaitFor([&] { return w.CountLabel()->text() == c.count; }, 120000));
            EXPECT_EQ(w.windowTitle(), "Vernisel");
            EXPECT_EQ(w.windowModality(), Qt::ApplicationModal);
            EXPECT_EQ(w.OperationLabel()->text(), c.operation);
            // The wait above drops its result because this line reports both texts if the figures
            // did not come.
            EXPECT_EQ(w.CountLabel()->text(), c.count);
            EXPECT_EQ(w.ItemLabel()->isVisible(), !c.item.isEmpty());
            if (!c.item.isEmpty()) {
                EXPECT_EQ(w.ItemLabel()->text(), c.item);
            }
            EXPECT_EQ(w.AmountLabel()->isVisible(), !c.amount.isEmpty());
            if (!c.amount.isEmpty()) {
                EXPECT_EQ(w.AmountLabel()->text(), c.amount);
            }
            EXPECT_EQ(w.CancelButton()->text(), "Отмена");
            EXPECT_TRUE(w.CancelButton()->isEnabled());
            // Last, as it ends the work and with it the window whose labels are read above.
            c.stop(w);
        });
        bool stopSeen = false;
        started = std::chrono::steady_clock::now();
        WorkProgress progress;
        const bool ended = RunLongWork(progress, c.stage, [&] {
            c.report(progress);
            WaitForStop(progress);
            // Tells a real stop from WaitForStop running out of time. Written by the work and read
            // after RunLongWork has returned.
            stopSeen = progress.StopRequested();
            // The import comes back normally from a stop, so RunLongWork returns true for it. The
            // other two leave by WorkCancelled, which RunLongWork turns into false rather than
            // passing it on.
            if (c.stage != WorkStage::Import) {
                throw WorkCancelled();
            }
        });
        EXPECT_TRUE(check.acted);
        EXPECT_TRUE(stopSeen);
        EXPECT_GE(shownAfter, kProgressDelay);
        // The import reports a stop in its result; the others end with WorkCancelled.
        EXPECT_EQ(ended, c.stage == WorkStage::Import);
        EXPECT_EQ(ShownProgressWindow(), nullptr);
        // No override cursor left means the busy cursor has been taken back, after a stop as after
        // a normal end.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_TRUE(shown_.empty());
    }
}

TEST_F(LongWorkTest, TheSizesGiveTheBarAndTheTimeLeftOnceThePaceIsKnown) {
    QString timeLeftAtFirst;
    QString timeLeftLater;
    QString amount;
    // Outside the bar's scale, so a window that never showed cannot be mistaken for a bar at its
    // start.
    int bar = -1;
    const WhenProgressShows check(
        [](qt::ProgressWindow& w) { return !w.AmountLabel()->text().isEmpty(); },
        [&](qt::ProgressWindow& w) {
            // Read before the wait below, while the estimate is still missing; the two readings
            // together show that it comes later and not at once.
            timeLeftAtFirst = w.TimeLeftLabel()->text();
            amount = w.AmountLabel()->text();
            bar = w.Bar()->value();
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return !w.TimeLeftLabel()->text().isEmpty(); }, 120000));
            timeLeftLater = w.TimeLeftLabel()->text();
            Cancel(w);
        });
    WorkProgress o;
    RunLongWork(o, WorkStage::Import, [&o] {
        // The sizes as the import step gives them.
        o.Start(WorkStage::Import, {std::uint64_t{100} << 20, std::uint64_t{300} << 20});
        o.Begin(2, 0);
        o.BeginItem(0, "a.jpg");
        // The whole of the first file, 100 MB of 100 + 300 = 400 MB. The second is begun but
        // reports no bytes, so the figures stand still while they are read.
        o.Copied(std::uint64_t{100} << 20);
        o.EndItem(0);
        o.BeginItem(1, "b.jpg");
        WaitForStop(o);
    });

    EXPECT_TRUE(check.acted);
    EXPECT_EQ(amount, "Скопировано: 100 МБ из 400 МБ");
    // The bar goes by bytes in thousandths: 100 of 400 MB is a quarter, 250. By files it would
    // stand at one half.
    EXPECT_EQ(bar, 250);
    // The first seconds say little about the pace.
    EXPECT_EQ(timeLeftAtFirst, "");
    // Then three times the time so far, for three times the bytes copied.
    EXPECT_TRUE(timeLeftLater.startsWith("Осталось около ")) << timeLeftLater.toStdString();
}

TEST_F(LongWorkTest, TheWindowsTakeNoInputWhileTheWorkRuns) {
    MakePhotos();
    const FakeOpener desktop;
    // Each action would leave a trace checked below: an import makes wwws, F1 opens something, the
    // drive selector moves the destination, and closing the main window ends the program.
    const auto tryEverything = [] {
        QTest::mouseClick(qt::Widget(Form1->Button1), Qt::LeftButton);
        QTest::keyClick(qt::Widget(Form1), Qt::Key_F1);
        qt::Widget(Form1->DriveComboBox2)->setFocus();
        QTest::keyClick(qt::Widget(Form1->DriveComboBox2), Qt::Key_Down);
        qt::Widget(Form1)->close();
    };
    bool triedBeforeTheWindow = false;
    QTimer early;
    early.setSingleShot(true);
    QObject::connect(&early, &QTimer::timeout, [&] {
        // Before the progress window shows.
        triedBeforeTheWindow = ShownProgressWindow() == nullptr;
        tryEverything();
    });
    const WhenProgressShows late(Always, [&](qt::ProgressWindow& w) {
        tryEverything();
        Cancel(w);
    });
    RunHandler([&] {
        // With no delay the timer fires as soon as RunLongWork handles events, well before the
        // progress window is due. That covers the stretch in which no modal window yet blocks the
        // others.
        early.start(0);
        WorkProgress progress;
        RunLongWork(progress, WorkStage::Import, [&progress] { WaitForStop(progress); });
    });

    // Without this check a window that came up early would leave the first stretch untried and the
    // test still passing.
    EXPECT_TRUE(triedBeforeTheWindow);
    EXPECT_TRUE(late.acted);
    // An import that had got through would have switched these two buttons round.
    EXPECT_TRUE(qt::Widget(Form1->Button1)->isEnabled());
    EXPECT_FALSE(qt::Widget(Form1->Button2)->isEnabled());
    EXPECT_FALSE(Exists(dest_ + "/wwws"));
    EXPECT_EQ(qt::Widget(Form1->DirectoryListBox2)->DirectoryBytes(), dest_);
    EXPECT_TRUE(desktop.Opened().isEmpty());
    EXPECT_TRUE(qt::Widget(Form1)->isVisible());
    EXPECT_FALSE(Application->Terminated());
    // And afterwards they do again.
    QTest::mouseClick(qt::Widget(Form1->Button1), Qt::LeftButton);
    // The same click now works, so the block on input was lifted with the end of the work.
    EXPECT_EQ(ReadFile(dest_ + "/wwws/images/1.jpg"), "photo a");
    EXPECT_TRUE(qt::Widget(Form1->Button2)->isEnabled());
}

TEST_F(LongWorkTest, AnErrorOfTheWorkIsShownOnceTheProgressWindowHasGone) {
    bool windowGoneAtTheMessage = false;
    // Takes the fixture's place as the hook in order to look for the progress window at the very
    // moment of the message. It still fills shown_, which the checks below read.
    Application->MessageBoxHook = [&](const std::string& caption, const std::string& text) {
        windowGoneAtTheMessage = ShownProgressWindow() == nullptr;
        shown_.push_back({QString::fromStdString(caption), QString::fromStdString(text),
                          QApplication::overrideCursor() != nullptr});
    };
    // Atomic, because the main thread sets it while the work's thread reads it.
    std::atomic<bool> seen{false};
    const WhenProgressShows check(Always, [&](qt::ProgressWindow&) { seen = true; });
    RunHandler([&] {
        WorkProgress progress;
        RunLongWork(progress, WorkStage::StartPage, [&] {
            const auto end = std::chrono::steady_clock::now() + kGiveUp;
            // Holds the error back until the progress window has been seen; thrown sooner, it
            // would prove nothing about the window going first.
            while (!seen && std::chrono::steady_clock::now() < end) {
                std::this_thread::sleep_for(1ms);
            }
            // Thrown on the work's thread and shown by RunHandler on the main one, so RunLongWork
            // has to carry it across and close its window on the way.
            throw CreateFileError("/nowhere/index.html");
        });
    });
    EXPECT_TRUE(check.acted);
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0].caption, "Vernisel");
    EXPECT_EQ(shown_[0].text, "Cannot create file /nowhere/index.html.");
    EXPECT_FALSE(shown_[0].busyCursorStillShown);
    EXPECT_TRUE(windowGoneAtTheMessage);
}

TEST_F(LongWorkTest, TheWindowsRepaintWhileOneLargeFileIsCopied) {
    MakePhotos();
    // Set before the click: b.jpg then waits at its first slice, while a.jpg, which is not
    // watched, goes through.
    copy_gate_watch((source_ + "/b.jpg").c_str());
    copy_gate_hold();
    int paints = 0;
    struct PaintCounter : QObject {
        int* count;
        bool eventFilter(QObject*, QEvent* event) override {
            *count += event->type() == QEvent::Paint ? 1 : 0;
            // False again, so the list really paints itself and is not merely asked to.
            return false;
        }
    } counter;
    counter.count = &paints;
    QString amountBefore;
    QString amountAfter;
    const WhenProgressShows check(
        [](qt::ProgressWindow& w) { return w.ItemLabel()->text() == "b.jpg"; },
        [&](qt::ProgressWindow& w) {
            // The copy of b.jpg waits in the kernel call; the windows go on.
            EXPECT_GE(copy_gate_waiting(), 1);
            qt::Widget(Form1->DirectoryListBox1)->installEventFilter(&counter);
            // update() merely asks for a repaint; the painting comes when events are handled,
            // which qWaitFor does. The copy is held all the while, so a paint shows that the main
            // thread is not waiting for it.
            qt::Widget(Form1->DirectoryListBox1)->update();
            EXPECT_TRUE(QTest::qWaitFor([&] { return paints > 0; }, 120000));
            qt::Widget(Form1->DirectoryListBox1)->removeEventFilter(&counter);
            amountBefore = w.AmountLabel()->text();
            // Three slices bring the amount to 3.0 MB, so one slice is 1 MB. The 7 bytes of a.jpg
            // counted before vanish in the rounding.
            copy_gate_allow(3);
            static_cast<void>(QTest::qWaitFor(
                [&] { return w.AmountLabel()->text() == "Скопировано: 3,0 МБ из 16,0 МБ"; },
                120000));
            amountAfter = w.AmountLabel()->text();
            // The stop is asked for before the gate opens. The other way round, the rest of b.jpg
            // could be copied before the request was seen.
            Cancel(w);
            copy_gate_open();
        });
    QTest::mouseClick(qt::Widget(Form1->Button1), Qt::LeftButton);
    EXPECT_TRUE(check.acted);
    EXPECT_GT(paints, 0);
    EXPECT_EQ(amountBefore, "Скопировано: 7 Б из 16,0 МБ");
    EXPECT_EQ(amountAfter, "Скопировано: 3,0 МБ из 16,0 МБ");
}

TEST_F(LongWorkTest, AStoppedImportSaysSoAndALaterImportFillsInTheRest) {
    MakePhotos();
    copy_gate_watch((source_ + "/b.jpg").c_str());
    copy_gate_hold();
    const WhenProgressShows check(
        [](qt::ProgressWindow& w) { return w.ItemLabel()->text() == "b.jpg"; },
        [](qt::ProgressWindow& w) {
            copy_gate_allow(2); // part of b.jpg is copied
            Cancel(w);
            copy_gate_open();
        });
    QTest::mouseClick(qt::Widget(Form1->Button1), Qt::LeftButton);

    EXPECT_TRUE(check.acted);
    // Never part of a file: b.jpg and what comes after it have no image yet.
    EXPECT_EQ(Entries(dest_ + "/wwws/images"), std::set<std::string>{"1.jpg"});
    EXPECT_EQ(ReadFile(dest_ + "/wwws/images/1.jpg"), "photo a");
    // A stopped import still counts as made: the user can go on with the images there are, and
    // fills in the rest in another run of the program.
    EXPECT_FALSE(qt::Widget(Form1->Button1)->isEnabled());
    EXPECT_TRUE(qt::Widget(Form1->Button2)->isEnabled());
    // One message: how far it got, that the album is not complete, and what completes it.
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0].caption, "Vernisel");
    EXPECT_TRUE(shown_[0].text.startsWith(
        QString::fromUtf8("Копирование остановлено. Изображений в альбоме: 1 из 3.\n"
                          "Альбом не полный.")))
        << shown_[0].text.toStdString();
    EXPECT_TRUE(shown_[0].text.contains(QString::fromUtf8("импортируйте те же папки ещё раз")));
    EXPECT_FALSE(shown_[0].busyCursorStillShown);

    // The next run of the program.
    copy_gate_watch("");
    const std::string source = source_;
    const std::string dest = dest_;
    // Takes the folder from the fixture, whose TearDown would otherwise delete the album the
    // second run is to complete. SetUp then gives temp_ a folder of its own.
    const std::unique_ptr<TempFolder> keep(temp_.release()); // outlives the first program
    TearDown();
    SetUp();
    ChooseFolders(source, dest);
    QTest::mouseClick(qt::Widget(Form1->Button1), Qt::LeftButton);
    // Numbers belong to places in the list, not to the order of copying: b.jpg gets 2 in the
    // second run as it would have in the first, and the 1.jpg already there is kept.
    EXPECT_EQ(Entries(dest + "/wwws/images"), (std::set<std::string>{"1.jpg", "2.jpg", "3.jpg"}));
    EXPECT_EQ(ReadFile(dest + "/wwws/images/1.jpg"), "photo a");
    EXPECT_EQ(ReadFile(dest + "/wwws/images/2.jpg"), Big());
    EXPECT_EQ(ReadFile(dest + "/wwws/images/3.jpg"), "photo c");
    EXPECT_TRUE(shown_.empty()); // numbers already there are no failure
}

// The bytes page k should have in an album of n images. The page is built with the program's own
// functions, so the tests check that files are whole, not how the HTML is worded; the line end is
// added because the file on disk has it.
QByteArray PageBytes(std::int32_t k, std::int32_t n) {
    const PageLinks links = LinksOf(k, n);
    return QByteArray::fromStdString(BuildImagePage(k, links.left, links.right) + "\r\n");
}

TEST_F(LongWorkTest, StoppedDoneKeepsThePagesWrittenAndTheProgramRunning) {
    constexpr std::int32_t kMany = 1000000;
    // A few pages are enough to show the stop: the gate lets this many be written, then
    // holds the rest until the stop has been asked for.
    constexpr long long kWritten = 20;
    MakePhotos();
    WriteFile(source_ + "/b.jpg", "photo b");
    ImportAndGoOn();
    TypeCount(QString::number(kMany));
    QTest::mouseClick(qt::Widget(Form2->Button2), Qt::LeftButton);
    const QByteArray startPage = ReadFile(dest_ + "/index.html");
    // Watching starts after the start page has been written, so the first twenty writes let
    // through belong to the image pages.
    copy_gate_watch_writes((dest_ + "/wwws").c_str());
    copy_gate_hold();
    copy_gate_allow(kWritten);
    const WhenProgressShows check(
        [](qt::ProgressWindow& w) {
            // Waits for a count other than zero, which makes sure that at least one page is
            // finished before the stop; the check of written > 0 below needs it.
            return !w.CountLabel()->text().isEmpty() &&
                   !w.CountLabel()->text().startsWith("Создано страниц: 0 ");
        },
        [](qt::ProgressWindow& w) {
            Cancel(w);
            copy_gate_open();
        });
    QTest::mouseClick(qt::Widget(Form2->Button1), Qt::LeftButton);
    copy_gate_watch_writes("");

    EXPECT_TRUE(check.acted);
    EXPECT_FALSE(Application->Terminated());
    EXPECT_TRUE(qt::Widget(Form2)->isVisible());
    // The start page's button stays off, as its page is already made, and «Готово» is on again for
    // another try.
    ExpectCollectionButtons(false, true);
    EXPECT_TRUE(shown_.empty());
    // Pages 1 .. k, each whole, and nothing else.
    std::set<std::string> entries = Entries(dest_ + "/wwws");
    // The images folder is taken out so that the size of what remains is the number of pages.
    ASSERT_EQ(entries.erase("images"), 1u);
    const auto written = static_cast<std::int32_t>(entries.size());
    ASSERT_GT(written, 0);
    ASSERT_LE(written, kWritten + 1); // the page held at the gate may be finished
    // As many entries as numbers checked, and each number found: the pages run without a gap, and
    // no other file lies among them.
    for (std::int32_t k = 1; k <= written; ++k) {
        ASSERT_EQ(entries.count(std::to_string(k) + ".html"), 1u) << k;
    }
    // The first page, and the last one, which was the likeliest to be cut short by the stop. Their
    // links are those of an album of a million, not of the few pages written.
    for (std::int32_t k : {1, written}) {
        EXPECT_EQ(ReadFile(dest_ + "/wwws/" + std::to_string(k) + ".html"), PageBytes(k, kMany))
            << k;
    }
    EXPECT_EQ(ReadFile(dest_ + "/index.html"), startPage);

    // "Готово" can be pressed again, and then ends the program.
    TypeCount("3");
    QTest::mouseClick(qt::Widget(Form2->Button1), Qt::LeftButton);
    EXPECT_TRUE(Application->Terminated());
    // Page 3 was written in the stopped run as one of a million. It now has the links of the last
    // page of three, so the pages were made anew and not skipped as existing.
    EXPECT_EQ(ReadFile(dest_ + "/wwws/3.html"), PageBytes(3, 3));
}

TEST_F(LongWorkTest, AStoppedStartPageLeavesTheEarlierOneWhole) {
    MakePhotos();
    ImportAndGoOn();
    TypeCount("250");
    QTest::mouseClick(qt::Widget(Form2->RadioButton1), Qt::LeftButton);
    QTest::mouseClick(qt::Widget(Form2->Button2), Qt::LeftButton);
    const QByteArray earlier = ReadFile(dest_ + "/index.html");
    ASSERT_FALSE(earlier.isEmpty());
    // Taken once the first start page is in place. Comparing the folder with it afterwards shows
    // that the stopped run left no unfinished file beside index.html.
    const std::set<std::string> before = Entries(dest_);

    // Twenty-one million thumbnail lines.
    PasteCount("2147483647");
    const WhenProgressShows check(Always, Cancel);
    QTest::mouseClick(qt::Widget(Form2->Button2), Qt::LeftButton);

    EXPECT_TRUE(check.acted);
    EXPECT_EQ(ReadFile(dest_ + "/index.html"), earlier);
    EXPECT_EQ(Entries(dest_), before);
    // Both buttons are on: the start page for the new count has not been made, so it can be asked
    // for again.
    ExpectCollectionButtons(true, true);
    EXPECT_TRUE(shown_.empty());
    EXPECT_FALSE(Application->Terminated());
}

TEST(LongWorkTexts, AmountsAndTimesLeft) {
    // Values are divided by 1024, but the next unit begins at 1000: 1000 bytes are 0.98 KB, shown
    // as 1,0 КБ. Below 100 there is one decimal, from 100 on none. The last byte before 1 GB is
    // 1024 MB when rounded, so it reads 1,0 ГБ, and 99 KB with 972 bytes is 99.949, so 99,9.
    const std::pair<std::uint64_t, QString> amounts[] = {
        {0, "0 Б"},
        {999, "999 Б"},
        {1000, "1,0 КБ"},
        {1536, "1,5 КБ"},
        {std::uint64_t{100} << 20, "100 МБ"},
        {(std::uint64_t{999} << 20) + (std::uint64_t{400} << 10), "999 МБ"},
        {(std::uint64_t{1} << 30) - 1, "1,0 ГБ"},
        // A half is rounded up: 12,25 КБ and 100,5 КБ.
        {12544, "12,3 КБ"},
        {102912, "101 КБ"},
        {(std::uint64_t{99} << 10) + 972, "99,9 КБ"},
        {std::uint64_t{3} << 40, "3,0 ТБ"},
    };
    for (const auto& [bytes, text] : amounts) {
        EXPECT_EQ(QString::fromStdString(ByteAmountText(bytes, kRussianWords)), text) << bytes;
    }
    // Estimates go up, not down: 12 s reads as 15, and 61 s as 2 minutes. Seconds move in steps of
    // five, starting at 5 even for 0 s left. 54 s still reads as 55 s, while 55 s is already a
    // minute, and 3599 s a full hour.
    const std::pair<std::chrono::seconds, QString> times[] = {
        {0s, "Осталось около 5 с"},           {12s, "Осталось около 15 с"},
        {54s, "Осталось около 55 с"},         {55s, "Осталось около 1 мин"},
        {61s, "Осталось около 2 мин"},        {3599s, "Осталось около 1 ч"},
        {9000s, "Осталось около 2 ч 30 мин"},
    };
    for (const auto& [left, text] : times) {
        EXPECT_EQ(QString::fromStdString(TimeLeftText(left, kRussianWords)), text) << left.count();
    }
}

} // namespace
} // namespace vernisel::test
