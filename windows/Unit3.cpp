#include "windows/Unit3.h"

#include "platform/Shell.h"
#include "vernisel/Credits.h"

#include <string>

namespace vernisel {

TForm3* Form3 = nullptr;

TForm3::TForm3() : Form(Border::ToolWindow) {
    SetCaption("Автор программы ");
    SetClientSize(396, 206);

    Bevel1 = Add<Bevel>(Bounds{8, 22, 104, 132}, Bevel::Shape::LoweredBox);

    Image1 = Add<Picture>(Bounds{10, 24, 100, 129});
    Image1->LoadJpeg(LoadResource("about.jpg"));

    const std::string name = kAuthorName;
    const std::string email = kAuthorEmail;
    const std::string homePage = kHomePage;
    const std::string town = kTown;
    const std::string year = kYear;

    Label1 = MakeLabel("Автор  : " + name, Bounds{128, 32, 178, 16});
    Label6 = MakeLabel("E-mail :", Bounds{128, 64, 44, 16});
    Label2 = MakeLabel(" " + email, Bounds{184, 64, 122, 16});
    Label7 = MakeLabel("Home Page :", Bounds{128, 96, 79, 16});
    Label3 = MakeLabel(" " + homePage + " ", Bounds{208, 96, 132, 16});
    Label4 = MakeLabel(town, Bounds{160, 144, 67, 16}, 13, true);
    Label5 = MakeLabel(year + " г.", Bounds{176, 168, 51, 20}, 16);
    for (Label* link : {Label2, Label3}) {
        link->SetTextColor(kLinkColor);
        link->SetHandCursor(true);
    }
    // The two addresses in one size, whichever needed the smaller one to fit.
    FitTextAlike({Label2, Label3});

    // The controls take a mouse press themselves, so it never reaches the window.
    Label2->OnClick = [this] { Label2Click(); };
    Label3->OnClick = [this] { Label3Click(); };
    OnMouseDown = [this] { FormMouseDown(); };
    // The window itself takes the keyboard (no control here does): Esc is its key.
    OnKeyDown = [this](Key key) { FormKeyDown(key); };
}

Label* TForm3::MakeLabel(const std::string& text, const Bounds& bounds, int pixelHeight,
                         bool bold) {
    Label* label = Add<Label>(bounds, text);
    label->SetFont(pixelHeight, bold);
    label->FitText();
    return label;
}

void TForm3::Label2Click() {
    ShellOpen(std::string("mailto:") + kAuthorEmail);
}

void TForm3::Label3Click() {
    ShellOpen(kHomePage);
}

void TForm3::FormMouseDown() {
    Close();
}

void TForm3::FormKeyDown(Key key) {
    if (key == Key::Escape) {
        Close();
    }
}

} // namespace vernisel
