// The About photograph and the icon as the program gets them: compiled into
// Vernisel::resources and reached through Qt's resource paths.
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QStringList>
#include <csetjmp>
#include <cstdio>
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <ostream>
#include <vector>

namespace {

QByteArray ReadResource(const char* path) {
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "resource missing: " << path;
        return {};
    }
    return file.readAll();
}

struct JpegFacts {
    bool decoded = false;
    bool progressive = true;
    int width = 0;
    int height = 0;
    int components = 0;
    int distinctRows = 0; // rows that differ from the first one: a blank picture has none
};

struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// Decodes the whole picture with libjpeg, as the About window does, so a truncated
// or otherwise broken file is noticed and not just its header. A corrupt-data
// warning counts as a failure too: libjpeg pads a cut file and carries on.
JpegFacts DecodeWithLibjpeg(const QByteArray& data) {
    JpegFacts facts;
    std::vector<unsigned char> first, row;
    jpeg_decompress_struct cinfo{};
    JpegError error{};
    cinfo.err = jpeg_std_error(&error.mgr);
    error.mgr.error_exit = [](j_common_ptr info) {
        std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
    };
    error.mgr.output_message = [](j_common_ptr) {};
    jpeg_create_decompress(&cinfo);
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return JpegFacts{};
    }
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(data.constData()),
                 static_cast<unsigned long>(data.size()));
    jpeg_read_header(&cinfo, TRUE);
    facts.progressive = jpeg_has_multiple_scans(&cinfo);
    jpeg_start_decompress(&cinfo);
    facts.width = static_cast<int>(cinfo.output_width);
    facts.height = static_cast<int>(cinfo.output_height);
    facts.components = cinfo.output_components;
    first.resize(cinfo.output_width * static_cast<size_t>(cinfo.output_components));
    row.resize(first.size());
    while (cinfo.output_scanline < cinfo.output_height) {
        const bool firstRow = cinfo.output_scanline == 0;
        JSAMPROW rows[] = {firstRow ? first.data() : row.data()};
        jpeg_read_scanlines(&cinfo, rows, 1);
        if (!firstRow && row != first)
            ++facts.distinctRows;
    }
    jpeg_finish_decompress(&cinfo);
    facts.decoded = error.mgr.num_warnings == 0;
    jpeg_destroy_decompress(&cinfo);
    return facts;
}

TEST(AboutPhoto, IsABaselineJpegOf100By129ThatDecodesWhole) {
    const JpegFacts facts = DecodeWithLibjpeg(ReadResource(":/vernisel/about.jpg"));
    EXPECT_TRUE(facts.decoded);
    EXPECT_FALSE(facts.progressive);
    EXPECT_EQ(facts.width, 100);
    EXPECT_EQ(facts.height, 129);
    EXPECT_EQ(facts.components, 3);
    EXPECT_GT(facts.distinctRows, 0) << "the photograph is blank";
}

TEST(AboutPhoto, ACutCopyIsNoticed) {
    // Guards the check above: half of the photograph must not pass as whole.
    const QByteArray data = ReadResource(":/vernisel/about.jpg");
    EXPECT_FALSE(DecodeWithLibjpeg(data.left(data.size() / 2)).decoded);
}

TEST(ProgramIcon, IsA64PixelPictureWithTransparentCorners) {
    QImage icon;
    ASSERT_TRUE(icon.loadFromData(ReadResource(":/vernisel/icon.png"), "PNG"));
    EXPECT_EQ(icon.size(), QSize(64, 64));
    EXPECT_TRUE(icon.hasAlphaChannel());
    EXPECT_EQ(qAlpha(icon.pixel(0, 63)), 0);
    EXPECT_EQ(qAlpha(icon.pixel(32, 32)), 255);
}

// The help page of each system: Linux's as it is in the source tree, Windows' as the
// build assembles it from that page and its Windows pieces.
struct HelpPage {
    const char* system;
    const char* path;
    std::vector<const char*> has;    // words the page must say
    std::vector<const char*> hasNot; // the other system's words
};

void PrintTo(const HelpPage& page, std::ostream* os) {
    *os << page.system;
}

QString ReadPage(const HelpPage& page) {
    QFile file(QString::fromUtf8(page.path));
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "help page missing: " << page.path;
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

class HelpPages : public ::testing::TestWithParam<HelpPage> {};

// The help page is one file that a browser shows whole from anywhere it is copied to:
// nothing it shows is fetched from beside it or from the network.
TEST_P(HelpPages, AreSelfContainedWithAPictureOfEachWindow) {
    const QString html = ReadPage(GetParam());

    const QRegularExpression source(QString::fromLatin1(R"re(\bsrc\s*=\s*"([^"]*)")re"));
    for (auto it = source.globalMatch(html); it.hasNext();) {
        const QString value = it.next().captured(1);
        EXPECT_TRUE(value.startsWith("data:")) << value.left(80).toStdString();
    }
    EXPECT_FALSE(
        html.contains(QRegularExpression(QString::fromLatin1(R"re(<link\b|@import|url\()re"))));

    const QRegularExpression shot(
        QString::fromLatin1(R"re(<img data-shot="(form[123])"[^>]*width="(\d+)" height="(\d+)" )re"
                            R"re(src="data:image/png;base64,([^"]*)")re"));
    QStringList windows;
    for (auto it = shot.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        SCOPED_TRACE(match.captured(1).toStdString());
        windows << match.captured(1);
        QImage picture;
        ASSERT_TRUE(
            picture.loadFromData(QByteArray::fromBase64(match.captured(4).toLatin1()), "PNG"));
        EXPECT_EQ(picture.size(), QSize(match.captured(2).toInt(), match.captured(3).toInt()));
    }
    EXPECT_EQ(windows, (QStringList{"form1", "form2", "form3"}));
}

TEST_P(HelpPages, SpeakOfTheirOwnSystem) {
    const QString html = ReadPage(GetParam());
    for (const char* words : GetParam().has) {
        EXPECT_TRUE(html.contains(QString::fromUtf8(words))) << "missing: " << words;
    }
    for (const char* words : GetParam().hasNot) {
        EXPECT_FALSE(html.contains(QString::fromUtf8(words))) << "other system's: " << words;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Systems, HelpPages,
    ::testing::Values(HelpPage{"Linux",
                               VERNISEL_HELP_PAGE,
                               {"файловом менеджере", "~/Альбомы", "корень\n  «/»",
                                "начинаются с точки", "имени root",
                                "/usr/share/vernisel/help.html"},
                               {"Проводник", "C:\\Program Files", "D:\\"}},
                      HelpPage{"Windows",
                               VERNISEL_WINDOWS_HELP_PAGE,
                               {"Проводнике", "D:\\Альбомы\\Отпуск", "диски компьютера",
                                "скрытых и системных файлов", "Thumbs.db",
                                "C:\\Program Files\\Vernisel\\help.html"},
                               {"файловом менеджере", "~/", "«/»", "домашняя", "с точки",
                                "имени root", "/usr/share", "<!--system:"}}),
    [](const auto& page) { return std::string(page.param.system); });

} // namespace
