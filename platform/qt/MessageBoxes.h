#pragma once

#include <QMessageBox>
#include <cstddef>
#include <string>
#include <vector>

namespace vernisel::qt {

// The program's message box: the icon given, the caption, the text and one OK button,
// over the active window.
void ShowMessageBox(const QString& caption, QMessageBox::Icon icon, const QString& text);

// A question with one button for each answer, in that order: Enter takes the default
// answer, Esc and the close box the cancel answer. Returns the index of the answer.
std::size_t ShowChoiceBox(const QString& caption, const QString& text,
                          const std::vector<std::string>& answers, std::size_t defaultAnswer,
                          std::size_t cancelAnswer);

} // namespace vernisel::qt
