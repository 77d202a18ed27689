// Builds a small album the way the windows do, from JPEG photographs it makes
// itself, so that a browser can be pointed at the result:
//
//   vernisel_e2e_album <work folder> <count> <photos>
//
// Writes <photos> real JPEG files into <work folder>/photos, then runs the album
// sequence: imports them into the collection under <work folder>/album, writes the
// start page for the count text <count> with pictures, and writes the image pages
// 1 .. count.

#include "builder/AlbumSequence.h"
#include "support/Jpeg.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

// A 64 x 48 picture: a colour wash that differs from photograph to photograph, so
// that every file is a real, distinct image a browser has to decode.
std::string EncodeJpeg(int index) {
    return vernisel::test::MakeJpeg({.width = 64, .height = 48, .components = 3, .quality = 90},
                                    [index](int x, int y, unsigned char* p) {
                                        p[0] =
                                            static_cast<unsigned char>((index * 53 + x * 3) % 256);
                                        p[1] =
                                            static_cast<unsigned char>((index * 97 + y * 5) % 256);
                                        p[2] = static_cast<unsigned char>((index * 31 + 128) % 256);
                                    });
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: " << argv[0] << " <work folder> <count> <photos>\n";
        return 2;
    }
    try {
        const std::filesystem::path work = argv[1];
        const std::string countText = argv[2];
        const int photos = std::stoi(argv[3]);

        const std::filesystem::path source = work / "photos";
        const std::filesystem::path album = work / "album";
        std::filesystem::create_directories(source);
        std::filesystem::create_directories(album);

        // Names that sort the way they were made, as the source file list would give them.
        std::vector<std::string> names;
        for (int i = 1; i <= photos; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "photo%04d.jpg", i);
            WriteBytes(source / name, EncodeJpeg(i));
            names.emplace_back(name);
        }

        // The pages are written whatever the import did, as the collection window
        // writes them after any import.
        vernisel::WorkProgress progress;
        vernisel::AlbumSequence sequence(
            {source.string(), album.string(), std::move(names), countText, true}, progress);
        sequence.Run({.pagesAfterFailedImport = true});
    } catch (const std::exception& error) {
        std::cerr << "vernisel_e2e_album: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
