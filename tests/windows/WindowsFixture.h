#pragma once

#include "platform/Application.h"
#include "platform/qt/Native.h"
#include "support/QtTestSupport.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace vernisel::test {

// What the error display was asked to show.
struct ShownError {
    QString caption;
    QString text;
    bool busyCursorStillShown;
};

// Every test starts from a fresh program: a new application object, the program's own
// start-up (three windows, Form1 shown), the error display routed to shown_, questions
// noted in asked_ and answered yes, or with several answers by the one that keeps what
// was typed or chosen, else cancels (a test that cares sets its own hook), and
// an empty temporary folder. A table of cases may call TearDown() and SetUp() between
// cases to start each from scratch.
class WindowsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new folder under the test's temporary folder; returns its path.
    std::string MakeFolder(const std::string& name);
    // The same with one photograph in it: the import, the only road to the collection
    // window, starts only from a folder with files.
    std::string MakeFolderWithAPhoto(const std::string& name);
    // The file helpers of the test support, with the bytes as Qt holds them.
    static void WriteFile(const std::string& path, const QByteArray& bytes);
    static QByteArray ReadFile(const std::string& path);
    static bool Exists(const std::string& path) { return test::Exists(path); }

    // Points the folder lists of the folder window at the two folders.
    static void ChooseFolders(const std::string& source, const std::string& dest);
    // "Преобразовать картинки", then "Дальше".
    static void ImportAndGoOn();
    // Types into the count field as a user would: select all, then the keys.
    static void TypeCount(const QString& text);
    // Pastes text into the count field (not filtered, unlike typing).
    static void PasteCount(const QString& text);
    // The enabled state of the collection window's buttons: "Создать Index.html" and
    // "Готово".
    static void ExpectCollectionButtons(bool startPage, bool done);
    // Runs the program's message loop with steps taken from inside it; true when the
    // program itself ended the loop (as «Готово» does), false when the steps left it
    // running (the loop is then ended so that the test can report).
    static bool RunsToTheEnd(const std::function<void()>& steps);

    std::unique_ptr<TApplication> app_;
    std::vector<ShownError> shown_;
    std::vector<QString> asked_;
    std::unique_ptr<TempFolder> temp_;
};

// The bytes of a literal, embedded zeros and high bytes included, without the final zero.
template <std::size_t N> QByteArray Bytes(const char (&literal)[N]) {
    return QByteArray(literal, static_cast<qsizetype>(N - 1));
}

} // namespace vernisel::test
