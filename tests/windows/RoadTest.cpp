// One typical run from start to end, through the windows alone, inside the running
// message loop: folders chosen, images imported, count typed, start page with
// pictures, image pages, and the program ends by itself.
#include "WindowsFixture.h"
#include "windows/Unit1.h"
#include "windows/Unit2.h"

#include <QTest>
#include <QTimer>
#include <algorithm>
#include <string>

namespace vernisel::test {
namespace {

using RoadTest = WindowsTest;

std::string Digits(int n) {
    return std::to_string(n);
}

// The start page of a count text of 120 with pictures: head, one thumbnail line (100),
// body.
QByteArray StartPageFor120() {
    const std::string head = "<html> <head><title>Стартовая страница</title></head><body><p "
                             "align=\"center\">&nbsp;</p>";
    const std::string thumbnail = "<p><a href=\"\\wwws\\100.html\"><img border=\"1\"  "
                                  "src=\"wwws\\images\\100.jpg\" ></a></p>";
    std::string body;
    for (int i = 0; i < 5; ++i) {
        body += "<p align=\"center\">&nbsp;</p>";
    }
    body += "<p align=\"center\"><font size=\"5\"><a href=\"wwws\\1.html\">Моя "
            "коллекция</a></font></p><p align=\"center\">&nbsp;</p><p align=\"center\">Содержит "
            "&nbsp;120&nbsp; Изображений</p></body> </html> ";
    return QByteArray::fromStdString(Cp1251(head + "\r\n" + thumbnail + "\r\n" + body + "\r\n"));
}

TEST_F(RoadTest, TypicalRunMakesTheAlbumAndEndsTheProgram) {
    const std::string source = MakeFolder("photos");
    const std::string dest = MakeFolder("album");
    const QByteArray a = Bytes("\xFF\xD8\xFF\xE0 first picture");
    const QByteArray b = Bytes("\x89PNG\r\n\x1A\n\0 second");
    const QByteArray notes("not a picture at all\n");
    WriteFile(source + "/b.png", b);
    WriteFile(source + "/A.jpg", a);
    WriteFile(source + "/notes.txt", notes);
    WriteFile(source + "/.hidden", "hidden");
    MakeFolder("photos/sub");

    const bool endedByProgram = RunsToTheEnd([&] {
        ChooseFolders(source, dest);
        // Appears after the destination was chosen; the import re-reads that folder.
        WriteFile(dest + "/readme.txt", "dest");

        QTest::mouseClick(qt::Widget(Form1->Button1), Qt::LeftButton);
        EXPECT_FALSE(qt::Widget(Form1->Button1)->isEnabled());
        EXPECT_TRUE(qt::Widget(Form1->Button2)->isEnabled());
        const auto& destNames = qt::Widget(Form1->FileListBox2)->Names();
        EXPECT_NE(std::find(destNames.begin(), destNames.end(), "readme.txt"), destNames.end());

        QTest::mouseClick(qt::Widget(Form1->Button2), Qt::LeftButton);
        EXPECT_TRUE(qt::Widget(Form2)->isVisible());
        EXPECT_FALSE(qt::Widget(Form1)->isVisible());

        TypeCount("120");
        EXPECT_EQ(qt::Widget(Form2->Edit1)->Text(), "120");
        QTest::mouseClick(qt::Widget(Form2->RadioButton1), Qt::LeftButton);
        EXPECT_TRUE(qt::Widget(Form2->RadioButton1)->isChecked());
        QTest::mouseClick(qt::Widget(Form2->Button2), Qt::LeftButton);
        EXPECT_TRUE(qt::Widget(Form2->Button1)->isEnabled());
        QTest::mouseClick(qt::Widget(Form2->Button1), Qt::LeftButton);
    });

    EXPECT_TRUE(endedByProgram);
    EXPECT_TRUE(shown_.empty()) << shown_.front().text.toStdString();

    // Images: byte copies in name order; the hidden file and the subfolder get no number.
    EXPECT_EQ(ReadFile(dest + "/wwws/images/1.jpg"), a);
    EXPECT_EQ(ReadFile(dest + "/wwws/images/2.jpg"), b);
    EXPECT_EQ(ReadFile(dest + "/wwws/images/3.jpg"), notes);
    EXPECT_FALSE(Exists(dest + "/wwws/images/4.jpg"));

    EXPECT_EQ(ReadFile(dest + "/index.html"), StartPageFor120());

    // Image pages 1 .. 120, chained; the last one leads back to the first.
    struct Page {
        int k, left, right;
    };
    for (const Page& p : {Page{1, 1, 2}, Page{2, 1, 3}, Page{119, 118, 120}, Page{120, 119, 1}}) {
        SCOPED_TRACE(p.k);
        const QByteArray page = ReadFile(dest + "/wwws/" + Digits(p.k) + ".html");
        const auto size =
            703 + 2 * (Digits(p.k).size() + Digits(p.left).size() + Digits(p.right).size()) + 2;
        EXPECT_EQ(static_cast<std::size_t>(page.size()), size);
        EXPECT_TRUE(page.startsWith(("<html><head><title>N" + Digits(p.k) + "</title>").c_str()));
        EXPECT_TRUE(page.contains(("src=\"images/" + Digits(p.k) + ".jpg\" ></p>").c_str()));
        EXPECT_TRUE(page.contains(
            ("&nbsp; <a href=" + Digits(p.left) + ".html>" + Digits(p.left) + "</a></td><td")
                .c_str()));
        EXPECT_TRUE(page.contains(
            ("&nbsp; <a href=" + Digits(p.right) + ".html>" + Digits(p.right) + "</a></td>   </tr>")
                .c_str()));
        EXPECT_TRUE(page.endsWith("</table></div> </body></html> \r\n"));
        EXPECT_EQ(page.count("\r\n"), 1);
    }
    EXPECT_FALSE(Exists(dest + "/wwws/121.html"));
}

} // namespace
} // namespace vernisel::test
