#include "windows/Unit2.h"

#include "builder/AlbumImages.h"
#include "builder/AlbumSequence.h"
#include "builder/CountConversion.h"
#include "platform/Application.h"
#include "platform/BusyCursor.h"
#include "windows/AlbumQuestions.h"
#include "windows/LongWork.h"
#include "windows/Unit1.h"

#include <algorithm>
#include <climits>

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

bool TForm2::SettleCount(std::int32_t& count) {
    const std::string folder = collectionFolder_();
    std::uint64_t images = 0;
    {
        const BusyCursor busy;
        images = CountAlbumImages(folder);
    }
    if (FitOfCount(count, images) == CountFit::Same) {
        return true;
    }
    if (kept_ && kept_->count == count && kept_->images == images && kept_->folder == folder) {
        return true;
    }
    const std::size_t answer = Application->Choose(
        CountQuestion(count, images), CountAnswers(count, images), TakeAlbumCount, DoNothing);
    if (answer == DoNothing) {
        return false;
    }
    if (answer == KeepTypedCount) {
        kept_ = KeptCount{count, images, folder};
        return true;
    }
    // An album holds fewer images than a page number can count.
    count = static_cast<std::int32_t>(std::min<std::uint64_t>(images, INT32_MAX));
    Edit1->SetText(std::to_string(count));
    return true;
}

bool TForm2::RoomForPages(bool startPage, std::optional<std::int32_t> pages) {
    PagesRoom room;
    {
        const BusyCursor busy;
        room =
            MeasurePagesRoom(collectionFolder_(),
                             startPage ? std::optional<std::string>(Edit1->Text()) : std::nullopt,
                             RadioButton1->Checked(), pages);
    }
    return room.Fits() || Application->Ask(PagesRoomQuestion(room), "Начать запись", "Не начинать");
}

void TForm2::Button2Click() {
    // A count that converts is looked at against the album, and the room is measured
    // for the pages that will follow too; a count that does not convert writes a
    // start page without pictures as it stands (with pictures it fails below).
    std::int32_t count = 0;
    const bool converts = TryStrToInt(Edit1->Text(), count);
    if (converts && !SettleCount(count)) {
        return; // nothing written, the buttons as they were
    }
    if (!RoomForPages(true, converts ? std::optional<std::int32_t>(count) : std::nullopt)) {
        return;
    }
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
    // A count that does not convert stops here, before anything is asked or written.
    std::int32_t count = StrToInt(Edit1->Text());
    const std::string typed = Edit1->Text();
    if (!SettleCount(count)) {
        return;
    }
    // The count set to the album's: the start page must say it too.
    const bool startPageAgain = Edit1->Text() != typed;
    if (!RoomForPages(startPageAgain, count)) {
        return;
    }
    WorkProgress progress;
    AlbumSequence sequence(Order(), progress);
    if (startPageAgain) {
        if (!RunLongWork(progress, WorkStage::StartPage, [&] { sequence.WriteStartPage(); })) {
            return;
        }
        state_ = {.countChanged = false, .startPageWritten = true};
        UpdateButtons();
    }
    // Stopped, the pages written so far stay and the program goes on, so that
    // "Готово" can be pressed again.
    if (!RunLongWork(progress, WorkStage::ImagePages, [&] { sequence.WritePages(count); })) {
        return;
    }
    Form1->Close();
}

} // namespace vernisel
