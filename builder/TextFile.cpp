/*
 * Feeds the lines to one TextFileWriter; an error before Commit leaves the earlier file standing.
 */
#include "builder/TextFile.h"

#include "builder/TextFileWriter.h"

namespace vernisel {

void SaveLines(const std::string& path, const LineList& lines) {
    detail::TextFileWriter writer(path);
    for (const std::string& line : lines)
        writer.AppendLine(line);
    writer.Commit();
}

} // namespace vernisel
