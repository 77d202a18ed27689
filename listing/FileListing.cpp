// The parts of the listing that are the same on every system: which entries each list
// wants, and their order.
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

void SortNames(std::vector<std::string>& names) {
    SortNames(names, CollationLocaleId());
}

} // namespace vernisel
