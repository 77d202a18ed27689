#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>
#include <windows.h>

namespace vernisel::win32 {

enum class BoxKind { Information, Warning, Error, Question };

// The system's message box, owned by owner: one OK button with the icon of the kind,
// or yes and no for a Question, whose answer it gives (true for yes); the other kinds
// give true.
bool ShowMessageBox(HWND owner, std::string_view caption, std::string_view text, BoxKind kind);

// A question owned by owner, with one button for each answer in that order (a task
// dialog): Enter takes the default answer, Esc and the close box the cancel answer.
// Returns the index of the answer chosen.
std::size_t ShowChoiceBox(HWND owner, std::string_view caption, std::string_view text,
                          const std::vector<std::string>& answers, std::size_t defaultAnswer,
                          std::size_t cancelAnswer);

} // namespace vernisel::win32
