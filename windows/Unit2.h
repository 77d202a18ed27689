#pragma once

#include "builder/AlbumSequence.h"
#include "platform/Controls.h"
#include "platform/Form.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace vernisel {

// The collection window: the count of photographs, the start page with or without
// pictures, and the image pages, after which the program ends.
class TForm2 : public Form {
public:
    // The collection is made in the folder collectionFolder() names when a button is
    // pressed: the one chosen in the folder window.
    explicit TForm2(std::function<std::string()> collectionFolder);

    Label* Label1;
    SpinEdit* Edit1;
    Bevel* Bevel1;
    Button* Button2;
    RadioButton* RadioButton1;
    RadioButton* RadioButton2;
    Button* Button1;

    void FormCreate() override;
    void FormClose();
    void Edit1Change();
    void Button2Click();
    void Button1Click();

private:
    // What the buttons follow: "Создать Index.html" waits for a change of the count
    // since the last start page, "Готово" for a start page.
    struct State {
        bool countChanged = false;
        bool startPageWritten = false;
    };
    void UpdateButtons();
    // Asked before pages are written for count: when it differs from the images of the
    // album, whether to take the album's number (then count and the count field are
    // set to it), keep the count, or do nothing (false). A count kept for an album
    // that has not changed since is not asked about again.
    bool SettleCount(std::int32_t& count);
    // Whether the start page (when startPage is set) and pages 1 .. pages (when given)
    // may be written: they fit on the album's disk, or the user says to start anyway.
    bool RoomForPages(bool startPage, std::optional<std::int32_t> pages);
    // The album as the window has it: the collection folder, the count as typed and
    // whether the start page shows the pictures.
    AlbumOrder Order() const;

    std::function<std::string()> collectionFolder_;
    State state_;
    // The count the user chose to keep against the album's number of images, and that
    // number then.
    struct KeptCount {
        std::int32_t count;
        std::uint64_t images;
        std::string folder;
    };
    std::optional<KeptCount> kept_;
};

extern TForm2* Form2;

} // namespace vernisel
