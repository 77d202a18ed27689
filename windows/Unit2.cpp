#include "windows/Unit2.h"

#include "builder/CountConversion.h"
#include "builder/ImagePages.h"
#include "builder/StartPage.h"
#include "platform/Controls.h"
#include "windows/LongWork.h"
#include "windows/Unit1.h"

namespace vernisel {

TForm2* Form2 = nullptr;

TForm2::TForm2() : TForm(Border::Dialog) {
    SetCaption(QStringLiteral("Vernisel"));
    SetClientSize(338, 210);
    // The same menu object as the folder window's.
    if (Form1 != nullptr) {
        SetPopupMenu(Form1->PopupMenu1);
    }

    Label1 = new QLabel(QStringLiteral("Количество фотографий"), this);
    Place(Label1, 48, 8, 124, 13);

    Edit1 = new TSpinEdit(this);
    Place(Edit1, 48, 24, 121, 22);

    // Behind the start-page controls it frames.
    Bevel1 = new QFrame(this);
    Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Place(Bevel1, 24, 64, 297, 57);

    Button2 = new QPushButton(QStringLiteral("Создать Index.html"), this);
    Place(Button2, 48, 80, 121, 25);

    RadioButton1 = new QRadioButton(QStringLiteral("С изображениями"), this);
    Place(RadioButton1, 184, 72, 113, 17);

    RadioButton2 = new QRadioButton(QStringLiteral("Без изображений"), this);
    Place(RadioButton2, 184, 96, 113, 17);

    Button1 = new QPushButton(QStringLiteral("Готово"), this);
    Place(Button1, 56, 136, 75, 25);

    for (QWidget* control :
         std::initializer_list<QWidget*>{Label1, Button2, RadioButton1, RadioButton2, Button1}) {
        FitText(control);
    }

    ConnectHandler(Edit1, &TSpinEdit::Changed, this, [this] { Edit1Change(); });
    ConnectHandler(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    ConnectHandler(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

void TForm2::FormCreate() {
    // The fresh state: count 0, no pictures, nothing to write yet. The page numbering
    // of a generation is kept by GenerateImagePages and starts at page 1 on every call,
    // so the first generation of the run starts at page 1.
    const QSignalBlocker quiet(Edit1);
    Edit1->SetText(QStringLiteral("0"));
    RadioButton2->setChecked(true);
    state_ = {};
    UpdateButtons();
}

void TForm2::UpdateButtons() {
    Button2->setEnabled(state_.countChanged);
    Button1->setEnabled(state_.startPageWritten);
}

void TForm2::FormClose() {
    Form1->Close();
}

void TForm2::Edit1Change() {
    state_.countChanged = true;
    UpdateButtons();
}

void TForm2::Button2Click() {
    const std::string dest = Form1->DirectoryListBox2->DirectoryBytes();
    const std::string countText = Edit1->Text().toUtf8().toStdString();
    const bool withPictures = RadioButton1->isChecked();
    // Stopped, the earlier start page stays whole and the buttons stay as they were.
    if (!RunLongWork(WorkKind::StartPage, [&](WorkObserver& observer) {
            WriteStartPage(dest, countText, withPictures, &observer);
        })) {
        return;
    }
    state_ = {.countChanged = false, .startPageWritten = true};
    UpdateButtons();
}

void TForm2::Button1Click() {
    // A count that does not convert stops here, before any page is written.
    const std::int32_t count = StrToInt(Edit1->Text().toUtf8().toStdString());
    const std::string dest = Form1->DirectoryListBox2->DirectoryBytes();
    // Stopped, the pages written so far stay and the program goes on, so that
    // "Готово" can be pressed again.
    if (!RunLongWork(WorkKind::ImagePages,
                     [&](WorkObserver& observer) { GenerateImagePages(dest, count, &observer); })) {
        return;
    }
    Form1->Close();
}

} // namespace vernisel
