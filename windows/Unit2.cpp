#include "windows/Unit2.h"

#include "builder/AlbumSequence.h"
#include "builder/CountConversion.h"
#include "windows/LongWork.h"
#include "windows/Unit1.h"

namespace vernisel {

TForm2* Form2 = nullptr;

TForm2::TForm2(std::function<std::string()> collectionFolder)
    : Form(Border::Dialog), collectionFolder_(std::move(collectionFolder)) {
    SetCaption("Vernisel");
    SetClientSize(338, 210);
    // The same menu object as the folder window's.
    if (Form1 != nullptr) {
        SetPopupMenu(Form1->PopupMenu1);
    }

    Label1 = Add<Label>(Bounds{48, 8, 124, 13}, "Количество фотографий");
    // The arrows of the count field step from the number the pages would be made for.
    Edit1 = Add<SpinEdit>(Bounds{48, 24, 121, 22}, TryStrToInt);
    // Behind the start-page controls it frames.
    Bevel1 = Add<Bevel>(Bounds{24, 64, 297, 57}, Bevel::Shape::LoweredBox);
    Button2 = Add<Button>(Bounds{48, 80, 121, 25}, "Создать Index.html");
    RadioButton1 = Add<RadioButton>(Bounds{184, 72, 113, 17}, "С изображениями", true);
    RadioButton2 = Add<RadioButton>(Bounds{184, 96, 113, 17}, "Без изображений");
    Button1 = Add<Button>(Bounds{56, 136, 75, 25}, "Готово");

    for (Control* control :
         std::initializer_list<Control*>{Label1, Button2, RadioButton1, RadioButton2, Button1}) {
        control->FitText();
    }

    Edit1->OnChange = [this] { Edit1Change(); };
    Button2->OnClick = [this] { Button2Click(); };
    Button1->OnClick = [this] { Button1Click(); };
    OnClose = [this] { FormClose(); };
}

void TForm2::FormCreate() {
    // The fresh state: count 0, no pictures, nothing to write yet. The page numbering
    // of a generation is kept by GenerateImagePages and starts at page 1 on every call,
    // so the first generation of the run starts at page 1.
    Edit1->SetText("0");
    RadioButton2->SetChecked(true);
    state_ = {};
    UpdateButtons();
}

void TForm2::UpdateButtons() {
    Button2->SetEnabled(state_.countChanged);
    Button1->SetEnabled(state_.startPageWritten);
}

void TForm2::FormClose() {
    Form1->Close();
}

void TForm2::Edit1Change() {
    state_.countChanged = true;
    UpdateButtons();
}

AlbumOrder TForm2::Order() const {
    AlbumOrder order;
    order.dest = collectionFolder_();
    order.countText = Edit1->Text();
    order.withPictures = RadioButton1->Checked();
    return order;
}

void TForm2::Button2Click() {
    WorkProgress progress;
    AlbumSequence sequence(Order(), progress);
    // Stopped, the earlier start page stays whole and the buttons stay as they were.
    if (!RunLongWork(progress, WorkStage::StartPage, [&] { sequence.WriteStartPage(); })) {
        return;
    }
    state_ = {.countChanged = false, .startPageWritten = true};
    UpdateButtons();
}

void TForm2::Button1Click() {
    WorkProgress progress;
    AlbumSequence sequence(Order(), progress);
    // A count that does not convert stops here, before any page is written.
    const std::int32_t count = sequence.ConvertCount();
    // Stopped, the pages written so far stay and the program goes on, so that
    // "Готово" can be pressed again.
    if (!RunLongWork(progress, WorkStage::ImagePages, [&] { sequence.WritePages(count); })) {
        return;
    }
    Form1->Close();
}

} // namespace vernisel
