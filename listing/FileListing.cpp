// The parts of the listing that are the same on every system: which entries each list
// wants, sorted by each system's SortNames.
#include "listing/FileListing.h"

#include "listing/Entries.h"

namespace vernisel {

std::vector<std::string> ListSourceFiles(const std::string& folder) {
    std::vector<std::string> names = listing::Entries(folder, listing::Want::Files);
    SortNames(names);
    return names;
}

std::vector<std::string> ListSubfolders(const std::string& folder) {
    std::vector<std::string> names = listing::Entries(folder, listing::Want::Folders);
    SortNames(names);
    return names;
}

} // namespace vernisel
