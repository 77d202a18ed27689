// The parts of the listing that are the same on every system: which entries each list
// wants, sorted by each system's SortNames.
#include "listing/FileListing.h"

#include "listing/Entries.h"

namespace vernisel {

NameList ListSourceFiles(const std::string& folder) {
    NameList names = listing::Entries(folder, listing::Want::Files);
    // The room left over from growing the list goes back before the sort needs its own.
    names.shrink_to_fit();
    SortNames(names);
    return names;
}

std::vector<std::string> ListSubfolders(const std::string& folder) {
    NameList names = listing::Entries(folder, listing::Want::Folders);
    SortNames(names);
    return names.Strings();
}

void SortNames(std::vector<std::string>& names) {
    NameList list(names);
    SortNames(list);
    for (std::size_t i = 0; i < list.size(); ++i) {
        names[i] = list[i];
    }
}

} // namespace vernisel
