#pragma once

#include "builder/AlbumSequence.h"
#include "platform/Controls.h"
#include "platform/Form.h"

#include <functional>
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
    // The album as the window has it: the collection folder, the count as typed and
    // whether the start page shows the pictures.
    AlbumOrder Order() const;

    std::function<std::string()> collectionFolder_;
    State state_;
};

extern TForm2* Form2;

} // namespace vernisel
