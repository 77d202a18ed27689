// A tiny command-line front to the collection builder, so that a test can run one
// builder operation in a child process with a fault shim preloaded:
//   builder_driver import SOURCE DEST [NAME...]
//   builder_driver startpage DEST COUNT pictures|plain
//   builder_driver pages DEST N
// Prints "ok" and exits 0, or prints the error the operation raised and exits 1;
// a wrong command line exits 2.
#include "builder/CountConversion.h"
#include "builder/Errors.h"
#include "builder/ImageImport.h"
#include "builder/ImagePages.h"
#include "builder/StartPage.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

int Usage() {
    std::fputs("usage: builder_driver import SOURCE DEST [NAME...]\n"
               "       builder_driver startpage DEST COUNT pictures|plain\n"
               "       builder_driver pages DEST N\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty())
        return Usage();
    try {
        const std::string_view command = args[0];
        if (command == "import" && args.size() >= 3) {
            vernisel::ImportImages(args[1], args[2], {args.begin() + 3, args.end()});
        } else if (command == "startpage" && args.size() == 4 &&
                   (args[3] == "pictures" || args[3] == "plain")) {
            vernisel::WriteStartPage(args[1], args[2], args[3] == "pictures");
        } else if (command == "pages" && args.size() == 3) {
            vernisel::GenerateImagePages(args[1], vernisel::StrToInt(args[2]));
        } else {
            return Usage();
        }
    } catch (const vernisel::BuildError& error) {
        std::printf("%s\n", error.what());
        return 1;
    }
    std::printf("ok\n");
    return 0;
}
