// A folder highlighted by a single click but not chosen: «Преобразовать картинки» asks
// which folders are meant before anything is made.
#include "QuestionBoxes.h"
#include "WindowsFixture.h"
#include "windows/Unit1.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <functional>

namespace vernisel::test {
namespace {

// A single click on a folder's item in a folder list: it highlights the folder.
void Highlight(FolderList* list, const std::string& folder) {
    // Matching goes by the bytes kept under PathRole, not by the text the list shows, so the
    // folder must be given as the same full path the list holds.
    qt::FolderList* widget = qt::Widget(list);
    for (int i = 0; i < widget->count(); ++i) {
        QListWidgetItem* item = widget->item(i);
        if (item->data(qt::FolderList::PathRole).toByteArray().toStdString() == folder) {
            // An item outside the view has its rectangle outside the viewport too, so without
            // scrolling first the click at its centre would hit nothing.
            widget->scrollToItem(item);
            QTest::mouseClick(widget->viewport(), Qt::LeftButton, {},
                              widget->visualItemRect(item).center());
            // Proves that the click landed on the item meant. An ASSERT leaves just this function,
            // not the calling test, which goes on with its next line.
            ASSERT_EQ(widget->HighlightedBytes(), folder);
            return;
        }
    }
    // Reached when the loop ran through the whole list without a match, for instance when the
    // folder's parent is not the one open in the list.
    FAIL() << folder << " is not listed";
}

// The order matters: the tests compare the whole list with the box's buttons, click kAnswers[2]
// for «Отмена», and return the same positions from ChoiceHook, 0 to take the highlighted folders,
// 1 to keep the chosen ones, 2 to cancel.
const QStringList kAnswers{QString::fromUtf8("Взять выделенные"),
                           QString::fromUtf8("Оставить выбранные"), QString::fromUtf8("Отмена")};

// A parent folder holding loose photographs of its own, a trip's folder inside it, and
// a home folder with the album's folder inside: the two folders a user single-clicks.
class HighlightedFolderTest : public WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        Application->ChoiceHook = nullptr; // the question boxes themselves, answered
        // Parents are made before the folders inside them. The trip's name has Cyrillic letters
        // and a space, so the texts and paths compared below also cover names beyond ASCII.
        pictures_ = MakeFolder("Pictures");
        trip_ = MakeFolder("Pictures/Отпуск 2026");
        home_ = MakeFolder("home");
        site_ = MakeFolder("home/site");
        // Each photograph's content differs, so one look at an imported 1.jpg tells its source:
        // "loose" means Pictures was taken, "a" means the trip's folder.
        WriteFile(pictures_ + "/loose.jpg", "loose");
        WriteFile(trip_ + "/a.jpg", "a");
        WriteFile(trip_ + "/b.jpg", "b");
        // With the two parents chosen, the trip and site folders stand in the lists as their
        // subfolders, where Highlight can find them.
        ChooseFolders(pictures_, home_);
    }

    // The question naming both lists' folders, as expected.
    QString BothQuestion() const {
        // Compared as a whole with the box's text. The source's line comes before the
        // collection's, and each names the highlighted folder first and the chosen one second;
        // both headings are in the plural because both lists differ.
        return QString::fromStdString(
            "Выделенные папки не выбраны: папку выбирают двойным щелчком или клавишей "
            "Enter.\n\n"
            "Изображения: выделена папка \"" +
            trip_ + "\", но выбрана \"" + pictures_ +
            "\".\n"
            "Коллекция: выделена папка \"" +
            site_ + "\", но выбрана \"" + home_ +
            "\".\n\n"
            "Взять выделенные папки?");
    }

    // Nothing made anywhere, the lists as they were.
    void ExpectNothingChanged() const {
        EXPECT_EQ(Form1->DirectoryListBox1->Directory(), pictures_);
        EXPECT_EQ(Form1->DirectoryListBox2->Directory(), home_);
        // The highlights have to survive as well as the choices, so that pressing the button again
        // would raise the same question.
        EXPECT_EQ(Form1->DirectoryListBox1->HighlightedDirectory(), trip_);
        EXPECT_EQ(Form1->DirectoryListBox2->HighlightedDirectory(), site_);
        // The file list follows the chosen folder. Had the trip been taken, it would hold a.jpg
        // and b.jpg instead.
        EXPECT_EQ(Form1->FileListBox1->Names(), std::vector<std::string>{"loose.jpg"});
        // All four folders are looked at, so an import that ran with any mix of the highlighted
        // and the chosen ones is noticed.
        for (const std::string& folder : {pictures_, trip_, home_, site_}) {
            EXPECT_FALSE(Exists(folder + "/wwws")) << folder;
        }
        // The state before an import. A finished import turns both round: Button1 goes off and
        // Button2 comes on.
        EXPECT_TRUE(qt::Widget(Form1->Button1)->isEnabled());
        EXPECT_FALSE(qt::Widget(Form1->Button2)->isEnabled());
    }

    // Full paths, set anew by each SetUp; trip_ lies inside pictures_ and site_ inside home_.
    std::string pictures_, trip_, home_, site_;
};

TEST_F(HighlightedFolderTest, EnterTakesTheHighlightedFoldersAsADoubleClickWouldThenImports) {
    Highlight(Form1->DirectoryListBox1, trip_);
    Highlight(Form1->DirectoryListBox2, site_);
    // Made before the click, because the click does not return until the question has been
    // answered. Return presses the default button, so this also checks that taking the highlighted
    // folders is the default.
    const BoxAnswerer answerer([](QMessageBox& box) { PressKey(box, Qt::Key_Return); });

    QTest::mouseClick(qt::Widget(Form1->Button1), Qt::LeftButton);
    // An ASSERT, because the lines below index the first element.
    ASSERT_EQ(answerer.Seen().size(), 1u);
    EXPECT_EQ(answerer.Seen()[0].text, BothQuestion());
    EXPECT_EQ(answerer.Seen()[0].buttons, kAnswers);

    // Chosen now, as a double click would have: the file list follows.
    EXPECT_EQ(Form1->DirectoryListBox1->Directory(), trip_);
    EXPECT_EQ(Form1->DirectoryListBox2->Directory(), site_);
    EXPECT_EQ(Form1->FileListBox1->Directory(), trip_);
    EXPECT_EQ(Form1->FileListBox1->Names(), (std::vector<std::string>{"a.jpg", "b.jpg"}));
    // Images are numbered in the order of the file list: a.jpg becomes 1.jpg and b.jpg becomes
    // 2.jpg. With no 3.jpg, loose.jpg from the folder above has not come along.
    EXPECT_EQ(ReadFile(site_ + "/wwws/images/1.jpg"), "a");
    EXPECT_EQ(ReadFile(site_ + "/wwws/images/2.jpg"), "b");
    EXPECT_FALSE(Exists(site_ + "/wwws/images/3.jpg"));
    // The destination chosen before the question gets nothing once the highlighted one replaces
    // it.
    EXPECT_FALSE(Exists(home_ + "/wwws"));
    EXPECT_FALSE(qt::Widget(Form1->Button1)->isEnabled());
    EXPECT_TRUE(qt::Widget(Form1->Button2)->isEnabled());
}

TEST_F(HighlightedFolderTest, DoingNothingLeavesTheListsAndTheDiskAsTheyWere) {
    struct Case {
        const char* name;
        std::function<void(QMessageBox&)> answer;
    };
    // Two ways to decline, a button and a key, must come to the same end, so both go through the
    // same checks.
    const Case cases[] = {
        {"«Отмена» clicked", [](QMessageBox& box) { ClickButton(box, kAnswers[2]); }},
        {"Esc", [](QMessageBox& box) { PressKey(box, Qt::Key_Escape); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The test framework has already run SetUp once and will run TearDown after the last case,
        // so each pass tears down first to keep the pairs matched. The highlights are gone with
        // the old windows and are made again below.
        TearDown();
        SetUp();
        Highlight(Form1->DirectoryListBox1, trip_);
        Highlight(Form1->DirectoryListBox2, site_);
        // Lives for one pass, so Seen() counts just this case's boxes and the size of 1 holds for
        // each of them.
        const BoxAnswerer answerer(c.answer);
        QTest::mouseClick(qt::Widget(Form1->Button1), Qt::LeftButton);
        ASSERT_EQ(answerer.Seen().size(), 1u);
        EXPECT_EQ(answerer.Seen()[0].text, BothQuestion());
        ExpectNothingChanged();
        // Declining is no error: no message follows the question.
        EXPECT_TRUE(shown_.empty());
    }
}

TEST_F(HighlightedFolderTest, KeepingTheChosenFoldersImportsFromThem) {
    // Only the source is highlighted away from its chosen folder, so the question below has its
    // heading in the singular and says of the collection merely which folder is chosen.
    Highlight(Form1->DirectoryListBox1, trip_);
    std::vector<std::string> asked;
    // Takes the place of the real box. It runs inside the click, so capturing the test's locals by
    // reference is sound. It returns a value, hence EXPECT: an ASSERT would not compile here.
    Application->ChoiceHook = [&](const std::string&, const std::string& text,
                                  const std::vector<std::string>& answers, std::size_t def) {
        asked.push_back(text);
        EXPECT_EQ(answers.size(), 3u);
        EXPECT_EQ(def, 0u);
        // Position 1 is «Оставить выбранные».
        return std::size_t{1};
    };
    QTest::mouseClick(qt::Widget(Form1->Button1), Qt::LeftButton);
    // Comparing the whole vector checks two things at once, the wording and that the question came
    // exactly once.
    EXPECT_EQ(asked, std::vector<std::string>{
                         "Выделенная папка не выбрана: папку выбирают двойным щелчком или "
                         "клавишей Enter.\n\n"
                         "Изображения: выделена папка \"" +
                         trip_ + "\", но выбрана \"" + pictures_ +
                         "\".\n"
                         "Коллекция: выбрана папка \"" +
                         home_ +
                         "\".\n\n"
                         "Взять выделенные папки?"});
    EXPECT_EQ(Form1->DirectoryListBox1->Directory(), pictures_);
    // Pictures holds one photograph of its own, so 1.jpg is "loose" and there is no 2.jpg: the
    // trip's photographs in the subfolder are not gathered in.
    EXPECT_EQ(ReadFile(home_ + "/wwws/images/1.jpg"), "loose");
    EXPECT_FALSE(Exists(home_ + "/wwws/images/2.jpg"));
}

TEST_F(HighlightedFolderTest, NoQuestionWhenTheHighlightedFoldersAreTheChosenOnes) {
    // A click elsewhere and back on the chosen folder: nothing to ask.
    Highlight(Form1->DirectoryListBox1, trip_);
    // The second click brings the highlight back to the chosen folder. What counts is where the
    // highlight stands when the button is pressed, not that it once moved.
    Highlight(Form1->DirectoryListBox1, pictures_);
    Highlight(Form1->DirectoryListBox2, home_);
    int asked = 0;
    Application->ChoiceHook = [&](const std::string&, const std::string&,
                                  const std::vector<std::string>&, std::size_t) {
        ++asked;
        // Position 2 cancels, so a question asked by mistake would also stop the import and fail
        // the check of 1.jpg below.
        return std::size_t{2};
    };
    QTest::mouseClick(qt::Widget(Form1->Button1), Qt::LeftButton);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(ReadFile(home_ + "/wwws/images/1.jpg"), "loose");
}

// The highlighted folder removed before the answer: the import does not fall back on
// the folder above it.
TEST_F(HighlightedFolderTest, AHighlightedFolderGoneBeforeTheAnswerStopsTheImport) {
    Highlight(Form1->DirectoryListBox1, trip_);
    Highlight(Form1->DirectoryListBox2, site_);
    Application->ChoiceHook = [&](const std::string&, const std::string&,
                                  const std::vector<std::string>&, std::size_t) {
        // Removing the folder inside the hook places the loss between the question and its answer:
        // the text has already been composed with this folder in it, and answer 0 then asks for
        // it.
        std::filesystem::remove_all(trip_);
        return std::size_t{0};
    };
    QTest::mouseClick(qt::Widget(Form1->Button1), Qt::LeftButton);
    // One message and no more, and it names the folder that has gone, not the parent still on
    // disk.
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0].text, QString::fromStdString("Папки \"" + trip_ +
                                                     "\" больше нет: её переименовали или "
                                                     "удалили. Выберите папку снова."));
    // Pictures still holds loose.jpg, so an import that fell back on it would have something to
    // copy and would leave a wwws behind. The trip's folder is left out because it no longer
    // exists.
    for (const std::string& folder : {pictures_, home_, site_}) {
        EXPECT_FALSE(Exists(folder + "/wwws")) << folder;
    }
    // The import has not been done, so its button stays on for another try after choosing again.
    EXPECT_TRUE(qt::Widget(Form1->Button1)->isEnabled());
}

// A chosen folder removed by another program: the import refuses, naming it, rather
// than taking the folder above it.
TEST_F(HighlightedFolderTest, AChosenFolderGoneStopsTheImportWithItsName) {
    struct Case {
        const char* name;
        // Relative to the temporary folder, since the full path is not known until SetUp has run
        // for the pass.
        const char* gone;
    };
    const Case cases[] = {
        {"source", "Pictures/Отпуск 2026"},
        {"destination", "home/site"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // Choosing both folders leaves no highlight that differs from a choice, so no question
        // comes before the refusal.
        ChooseFolders(trip_, site_);
        // Worked out after SetUp, so that it points into this pass's temporary folder and not the
        // one before.
        const std::string gone = temp_->At(c.gone);
        std::filesystem::remove_all(gone);
        // The list finds out about the removal while events are handled, not at the moment of
        // remove_all. Either list will do, because each case removes one folder.
        ASSERT_TRUE(WaitFor([&] {
            return !Form1->DirectoryListBox1->DirectoryExists() ||
                   !Form1->DirectoryListBox2->DirectoryExists();
        }));
        QTest::mouseClick(qt::Widget(Form1->Button1), Qt::LeftButton);
        ASSERT_EQ(shown_.size(), 1u);
        EXPECT_EQ(shown_[0].text, QString::fromStdString("Папки \"" + gone +
                                                         "\" больше нет: её переименовали или "
                                                         "удалили. Выберите папку снова."));
        // The removed folder is in the list too: finding no wwws there shows that the import did
        // not make the folder again to write into it.
        for (const std::string& folder : {pictures_, home_, trip_, site_}) {
            EXPECT_FALSE(Exists(folder + "/wwws")) << folder;
        }
        EXPECT_TRUE(qt::Widget(Form1->Button1)->isEnabled());
    }
}

} // namespace
} // namespace vernisel::test
