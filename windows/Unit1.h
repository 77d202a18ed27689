#pragma once

#include "platform/FileControls.h"
#include "platform/Form.h"

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <string>
#include <vector>

namespace vernisel {

// The folder window, the main window: the source folder on the left, the destination
// folder on the right, the import, and the way on to the collection window.
class TForm1 : public TForm {
    Q_OBJECT
public:
    TForm1();

    QPlainTextEdit* Memo1;
    TDriveComboBox* DriveComboBox1;
    TFileListBox* FileListBox1;
    TDirectoryListBox* DirectoryListBox1;
    QPushButton* Button1;
    QPlainTextEdit* Memo2;
    TDriveComboBox* DriveComboBox2;
    TFileListBox* FileListBox2;
    TDirectoryListBox* DirectoryListBox2;
    QPushButton* Button2;
    QMenu* PopupMenu1;
    QAction* N2;
    QAction* N3;

    void FormCreate() override;
    void Button1Click();
    void Button2Click();
    void N2Click();
    void N3Click();

private:
    enum class Stage { ChoosingFolders, Imported };

    // One side of the window: heading, drive selector, file list, folder list and
    // button, offset pixels to the right of the source side.
    void CreateSide(int offset, const QString& heading, const QString& action,
                    QPlainTextEdit*& memo, TDriveComboBox*& drives, TFileListBox*& files,
                    TDirectoryListBox*& folders, QPushButton*& button);
    void CreateMenu();
    // The buttons as the stage has them.
    void UpdateButtons();
    // Whether the import may start: its copies fit on the collection's disk, or the
    // user, told both figures, wants it to start all the same.
    bool RoomForImport(const std::string& source, const std::string& dest,
                       const std::vector<std::string>& files);

    Stage stage_ = Stage::ChoosingFolders;
};

extern TForm1* Form1;

// Where both folder lists start: the root of the file system.
QString StartFolder();

} // namespace vernisel
