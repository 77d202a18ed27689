#pragma once

#include "support/TestSupport.h"

#include <filesystem>
#include <set>
#include <string>
#include <string_view>

namespace vernisel::test {

// A source folder and a destination folder for an import, with the paths of what
// the import makes.
class ImportFixture : public TempDirTest {
protected:
    void SetUp() override {
        std::filesystem::create_directory(Src());
        std::filesystem::create_directory(Dst());
    }
    std::string Src() const { return At("src"); }
    std::string Dst() const { return At("dst"); }
    std::string Image(int k) const { return Dst() + "/wwws/images/" + std::to_string(k) + ".jpg"; }
    std::set<std::string> Images() const { return Entries(Dst() + "/wwws/images"); }
    void Put(const std::string& name, std::string_view bytes) const {
        WriteFile(Src() + "/" + name, bytes);
    }
};

} // namespace vernisel::test
