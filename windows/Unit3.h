#pragma once

#include "platform/Controls.h"
#include "platform/Form.h"

namespace vernisel {

// The About window: the author's photograph and credits; the e-mail and home-page
// addresses open when clicked; a click on the window or Esc closes it.
class TForm3 : public Form {
public:
    TForm3();

    Bevel* Bevel1;
    Picture* Image1;
    Label* Label1;
    Label* Label6;
    Label* Label2;
    Label* Label7;
    Label* Label3;
    Label* Label4;
    Label* Label5;

    void Label2Click();
    void Label3Click();
    void FormMouseDown();
    void FormKeyDown(Key key);

private:
    Label* MakeLabel(const std::string& text, const Bounds& bounds, int pixelHeight = 13,
                     bool bold = false);
};

extern TForm3* Form3;

} // namespace vernisel
