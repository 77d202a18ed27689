/*
 * Shows modal message boxes over the active window, returning only when the user has answered. The
 * choice box keeps its buttons in a vector parallel to the answers, so a button's position is its
 * answer's index.
 */
#include "platform/qt/MessageBoxes.h"

#include <QApplication>
#include <QPushButton>
#include <algorithm>

namespace vernisel::qt {

void ShowMessageBox(const QString& caption, QMessageBox::Icon icon, const QString& text) {
    QMessageBox box(icon, caption, text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

std::size_t ShowChoiceBox(const QString& caption, const QString& text,
                          const std::vector<std::string>& answers, std::size_t defaultAnswer,
                          std::size_t cancelAnswer) {
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::NoButton,
                    QApplication::activeWindow());
    // One role for all keeps the buttons in the order given on every desktop.
    std::vector<QPushButton*> buttons;
    for (const std::string& answer : answers) {
        buttons.push_back(box.addButton(QString::fromStdString(answer), QMessageBox::ActionRole));
    }
    // at() throws when an index is out of range, so answers must not be empty and both indices
    // must lie within it.
    box.setDefaultButton(buttons.at(defaultAnswer));
    box.setEscapeButton(buttons.at(cancelAnswer));
    box.exec();
    // With three answers, a click on the last gives 2. A clicked button not found here counts as
    // cancel.
    const auto chosen = std::find(buttons.begin(), buttons.end(), box.clickedButton());
    return chosen != buttons.end() ? static_cast<std::size_t>(chosen - buttons.begin())
                                   : cancelAnswer;
}

} // namespace vernisel::qt
