#include "windows/Unit1.h"

#include "builder/ImageImport.h"
#include "platform/Application.h"
#include "windows/BusyCursor.h"
#include "windows/Controls.h"
#include "windows/Unit2.h"
#include "windows/Unit3.h"

namespace vernisel {

TForm1* Form1 = nullptr;

QString StartFolder() {
#ifdef Q_OS_WIN
    return QStringLiteral("C:\\");
#else
    return QStringLiteral("/");
#endif
}

TForm1::TForm1() : TForm(Border::Dialog) {
    SetCaption(QStringLiteral("Vernisel"));
    SetClientSize(365, 244);
    SetHelpContext(1);

    // Source side.
    Memo1 = new QPlainTextEdit(this);
    Place(Memo1, 8, 8, 169, 33);
    SetUpHeadingMemo(Memo1, QStringLiteral("Укажите папку, где \nраспологаются  изображения"));

    DriveComboBox1 = new TDriveComboBox(this);
    Place(DriveComboBox1, 16, 48, 145, 19);
    SetBackground(DriveComboBox1, SelectorColor());

    // Never shown: it only keeps the source folder's file list.
    FileListBox1 = new TFileListBox(this);
    Place(FileListBox1, 16, 72, 145, 97);
    FileListBox1->SetItemHeight(13);
    FileListBox1->setVisible(false);

    DirectoryListBox1 = new TDirectoryListBox(this);
    Place(DirectoryListBox1, 16, 72, 145, 97);
    SetBackground(DirectoryListBox1, SelectorColor());
    DirectoryListBox1->SetItemHeight(16);

    Button1 = new QPushButton(QStringLiteral("Преобразовать картинки"), this);
    Place(Button1, 16, 184, 145, 25);

    // Destination side.
    Memo2 = new QPlainTextEdit(this);
    Place(Memo2, 192, 8, 169, 33);
    SetUpHeadingMemo(Memo2, QStringLiteral("Укажите папку, где будет \nнаходиться коллекция"));

    DriveComboBox2 = new TDriveComboBox(this);
    Place(DriveComboBox2, 200, 48, 145, 19);
    SetBackground(DriveComboBox2, SelectorColor());

    // Visible, but the folder list lies above it.
    FileListBox2 = new TFileListBox(this);
    Place(FileListBox2, 200, 72, 145, 97);
    FileListBox2->SetItemHeight(13);

    DirectoryListBox2 = new TDirectoryListBox(this);
    Place(DirectoryListBox2, 200, 72, 145, 97);
    SetBackground(DirectoryListBox2, SelectorColor());
    DirectoryListBox2->SetItemHeight(16);
    DirectoryListBox2->raise();

    Button2 = new QPushButton(QStringLiteral("Дальше"), this);
    Place(Button2, 200, 184, 145, 25);
    Button2->setEnabled(false);

    for (QWidget* control : std::initializer_list<QWidget*>{Memo1, Button1, Memo2, Button2}) {
        FitText(control);
    }

    DriveComboBox1->SetDirList(DirectoryListBox1);
    DirectoryListBox1->SetFileList(FileListBox1);
    DriveComboBox2->SetDirList(DirectoryListBox2);
    DirectoryListBox2->SetFileList(FileListBox2);

    // The context menu, shared with the collection window.
    PopupMenu1 = new QMenu(this);
    N2 = PopupMenu1->addAction(QStringLiteral("Автор программы"));
    N3 = PopupMenu1->addAction(QStringLiteral("Выход"));
    SetPopupMenu(PopupMenu1);

    ConnectHandler(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    ConnectHandler(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    ConnectHandler(N2, &QAction::triggered, this, [this] { N2Click(); });
    ConnectHandler(N3, &QAction::triggered, this, [this] { N3Click(); });
}

void TForm1::FormCreate() {
    DirectoryListBox1->SetDirectory(StartFolder());
    DirectoryListBox2->SetDirectory(StartFolder());
}

void TForm1::Button1Click() {
    {
        BusyCursor busy;
        // Files added to or removed from the source folder since it was chosen count.
        FileListBox1->Update();
        ImportImages(DirectoryListBox1->DirectoryBytes(), DirectoryListBox2->DirectoryBytes(),
                     FileListBox1->Names());
        FileListBox2->Update();
    }
    Button1->setEnabled(false);
    Button2->setEnabled(true);
}

void TForm1::Button2Click() {
    Form2->Show();
    Hide();
}

void TForm1::N2Click() {
    Form3->Show();
}

void TForm1::N3Click() {
    Close();
}

} // namespace vernisel
