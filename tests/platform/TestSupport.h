#pragma once

#include <QByteArray>
#include <QColor>
#include <QTemporaryDir>
#include <optional>
#include <string>

namespace vernisel::test {

// A folder of its own for one test, removed afterwards; paths as the file system's bytes.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    QTemporaryDir dir_;
    std::string path_;
};

// Makes a plain file with the given bytes; fails the test when it cannot.
void WriteFile(const std::string& path, const std::string& bytes = "x");
void MakeFolder(const std::string& path);

// Sets (or with nullopt, unsets) an environment variable and puts it back afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> saved_;
};

// A JPEG made here with libjpeg's compressor: the left half in `left`, the right half in
// `right`; grey when components is 1.
QByteArray EncodeJpeg(int width, int height, int components, bool progressive,
                      QColor left = Qt::red, QColor right = Qt::blue);

} // namespace vernisel::test
