#pragma once

#include "builder/ImageImport.h"
#include "builder/ImportCheck.h"

#include <string>

namespace vernisel {

// How many of the files shown by name after an import that could not copy them all.
inline constexpr std::size_t kFailuresNamed = 10;

// What the user is told after an import that could not copy some of the listed files:
// how many, then the first kFailuresNamed by name with the reason. Empty when every
// listed file has its image; numbers skipped because their image was already there
// are no failure.
std::string ImportFailureText(const ImportReport& report);

// What the user is told after an import that was stopped before the end of its list:
// how many of the listed files have their image, that the album is not complete, and
// how to complete it. Empty when the import was not stopped.
std::string ImportStoppedText(const ImportReport& report, std::size_t listed);

// What the user is told after an import that found every listed file's image already
// in the album: that nothing was to be copied. Empty otherwise.
std::string NothingToCopyText(const ImportReport& report, std::size_t listed);

// Everything the user is told after an import of listed files, in one text: the stop
// first, then the files not copied. Empty when there is nothing to tell.
std::string ImportOutcomeText(const ImportReport& report, std::size_t listed);

// Shows ImportOutcomeText in one message box with the warning icon, or else
// NothingToCopyText with the information icon; nothing when both are empty.
void ShowImportOutcome(const ImportReport& report, std::size_t listed);

// What the user is told when the checks before an import refuse it: what is wrong,
// naming the folder, and what to do; empty when they found nothing. source and dest are
// the folders chosen.
std::string ImportRefusalText(const ImportCheck& check, const std::string& source,
                              const std::string& dest);

// The way out of an album that no longer matches its photographs, for the end of
// its refusal: a new collection folder (the path of the one that would be made), or,
// when none can be made beside the chosen one (folder empty), to choose one.
std::string NewFolderOffer(const std::string& folder);

// What the user is asked before an import whose copies will not fit: both figures, and
// whether to start anyway.
std::string NoRoomQuestion(const ImportRoom& room);

} // namespace vernisel
