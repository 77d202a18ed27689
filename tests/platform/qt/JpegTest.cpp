/*
 * Feeds JPEG bytes, encoded on the spot or read from a test file, to qt::DecodeJpeg: whole
 * pictures must come out in the right size and colours, damaged ones as a null image. Good and cut
 * pictures run in both baseline and progressive form. HeaderWarnings asks libjpeg directly, apart
 * from the decoder, to prove that the stray-bytes file is really irregular. The last test takes
 * both outcomes through qt::Picture.
 */
#include "platform/qt/Jpeg.h"

#include "support/QtTestSupport.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <jerror.h>
#include <jpeglib.h>
#include <random>
#include <vector>

namespace vernisel {
namespace {

using test::EncodeJpeg;

bool Near(QColor a, QColor b) {
    // JPEG is lossy, so each channel may drift by up to 12: (243, 0, 0) still passes for red,
    // (242, 0, 0) does not.
    return std::abs(a.red() - b.red()) <= 12 && std::abs(a.green() - b.green()) <= 12 &&
           std::abs(a.blue() - b.blue()) <= 12;
}

// The codes of the warnings libjpeg gives while it reads the picture's header.
std::vector<int> HeaderWarnings(const QByteArray& data) {
    std::vector<int> codes;
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    // The standard handler ends the process on a fatal error, so the data's header must be one
    // libjpeg can read.
    info.err = jpeg_std_error(&errors);
    // A negative level marks a warning; the others are trace messages. A C callback can capture
    // nothing, so the list travels in client_data, which must be set before the header is read.
    errors.emit_message = [](j_common_ptr common, int level) {
        if (level < 0)
            static_cast<std::vector<int>*>(common->client_data)->push_back(common->err->msg_code);
    };
    jpeg_create_decompress(&info);
    info.client_data = &codes;
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(data.constData()),
                 static_cast<unsigned long>(data.size()));
    jpeg_read_header(&info, TRUE);
    jpeg_destroy_decompress(&info);
    return codes;
}

class GoodJpeg : public ::testing::TestWithParam<bool> {};

TEST_P(GoodJpeg, DecodesToItsSizeAndColours) {
    const QImage image = qt::DecodeJpeg(EncodeJpeg(100, 129, 3, GetParam()));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(100, 129));
    EXPECT_EQ(image.format(), QImage::Format_RGB888);
    EXPECT_TRUE(Near(image.pixelColor(10, 64), Qt::red))
        << image.pixelColor(10, 64).name().toStdString();
    EXPECT_TRUE(Near(image.pixelColor(90, 64), Qt::blue))
        << image.pixelColor(90, 64).name().toStdString();
}

TEST_P(GoodJpeg, GreyPictureComesOutAsRgb) {
    const QImage image = qt::DecodeJpeg(
        EncodeJpeg(33, 17, 1, GetParam(), QColor(40, 40, 40), QColor(200, 200, 200)));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(33, 17));
    const QColor dark = image.pixelColor(2, 8);
    const QColor light = image.pixelColor(30, 8);
    // Exact, unlike the Near checks: a grey picture has one sample per pixel, which goes to all
    // three channels alike.
    EXPECT_EQ(dark.red(), dark.green());
    EXPECT_EQ(dark.green(), dark.blue());
    EXPECT_TRUE(Near(dark, QColor(40, 40, 40)));
    EXPECT_TRUE(Near(light, QColor(200, 200, 200)));
}

class TruncatedJpeg : public ::testing::TestWithParam<std::tuple<bool, double>> {};

TEST_P(TruncatedJpeg, GivesNoPicture) {
    const auto [progressive, kept] = GetParam();
    const QByteArray whole = EncodeJpeg(64, 64, 3, progressive);
    // Past the header, libjpeg's own memory source only warns when the data runs out and lets
    // decoding go on, so a null image here means that a half-filled picture counts as a failure.
    const QByteArray cut =
        whole.left(static_cast<qsizetype>(static_cast<double>(whole.size()) * kept));
    EXPECT_TRUE(qt::DecodeJpeg(cut).isNull()) << cut.size() << " of " << whole.size() << " bytes";
}

INSTANTIATE_TEST_SUITE_P(BaselineAndProgressive, GoodJpeg, ::testing::Bool());
INSTANTIATE_TEST_SUITE_P(Cuts, TruncatedJpeg,
                         ::testing::Combine(::testing::Bool(),
                                            ::testing::Values(0.02, 0.1, 0.5, 0.9)));

TEST(Jpeg, TruncatedJustBeforeTheEndMarkerGivesNoPicture) {
    const QByteArray whole = EncodeJpeg(64, 64, 3, false);
    ASSERT_TRUE(whole.endsWith("\xff\xd9"));
    EXPECT_FALSE(qt::DecodeJpeg(whole).isNull());
    EXPECT_TRUE(qt::DecodeJpeg(whole.left(whole.size() - 40)).isNull());
}

TEST(Jpeg, NonJpegDataGivesNoPicture) {
    std::mt19937 random(20240611);
    QByteArray noise(4096, '\0');
    for (char& byte : noise) {
        byte = static_cast<char>(random() & 0xFF);
    }
    EXPECT_TRUE(qt::DecodeJpeg(noise).isNull());
    EXPECT_TRUE(qt::DecodeJpeg(QByteArray()).isNull());
    EXPECT_TRUE(qt::DecodeJpeg(QByteArray("\xff\xd8", 2)).isNull());
    // A real header followed by noise in place of the compressed data.
    QByteArray spoiled = EncodeJpeg(64, 64, 3, false);
    const qsizetype start = spoiled.indexOf("\xff\xda"); // start of scan
    ASSERT_GT(start, 0);
    // With three components the scan header takes 14 bytes, marker included, so the overwriting
    // starts six bytes into the compressed data and also wipes out the end marker.
    for (qsizetype i = start + 20; i < spoiled.size(); ++i) {
        spoiled[i] = static_cast<char>(0xFF);
    }
    EXPECT_TRUE(qt::DecodeJpeg(spoiled).isNull());
}

TEST(Jpeg, HugeDimensionsInTheHeaderAreRefused) {
    // A valid-looking header claiming 65000 x 65000 pixels over a tiny body.
    QByteArray data = EncodeJpeg(8, 8, 3, false);
    const qsizetype frame = data.indexOf("\xff\xc0");
    // 0xFDE8 is 253 * 256 + 232 = 65000, high byte first. That is under libjpeg's own limit of
    // 65500, yet the RGB pixels would take over 12 GB.
    ASSERT_GT(frame, 0);
    // SOF0: marker, length(2), precision(1), height(2), width(2).
    data[frame + 5] = static_cast<char>(0xFD);
    data[frame + 6] = static_cast<char>(0xE8);
    data[frame + 7] = static_cast<char>(0xFD);
    data[frame + 8] = static_cast<char>(0xE8);
    EXPECT_TRUE(qt::DecodeJpeg(data).isNull());
}

TEST(Jpeg, StrayBytesBetweenMarkersStillDecode) {
    // Cameras and editors leave such bytes; libjpeg skips them with a warning.
    const QByteArray data = QByteArray::fromStdString(
        test::ReadFile(test::TestDataPath("stray-bytes-between-markers.jpg")));
    // Without this warning the decode below would prove nothing about stray bytes. With it, the
    // decoder cannot simply refuse a picture over any warning.
    ASSERT_EQ(HeaderWarnings(data), std::vector<int>{JWRN_EXTRANEOUS_DATA});
    const QImage image = qt::DecodeJpeg(data);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(48, 32));
    EXPECT_TRUE(Near(image.pixelColor(4, 16), Qt::red))
        << image.pixelColor(4, 16).name().toStdString();
    EXPECT_TRUE(Near(image.pixelColor(44, 16), Qt::blue))
        << image.pixelColor(44, 16).name().toStdString();
}

TEST(Image, IsSizedToItsPictureAndEmptyWhenItDoesNotDecode) {
    qt::Picture image;
    image.LoadJpeg(EncodeJpeg(100, 129, 3, false));
    EXPECT_TRUE(image.HasPicture());
    EXPECT_EQ(image.size(), QSize(100, 129));
    // The same object is loaded again, so a failed load must also drop the picture held before.
    image.LoadJpeg(EncodeJpeg(100, 129, 3, false).left(300));
    EXPECT_FALSE(image.HasPicture());
}

} // namespace
} // namespace vernisel
