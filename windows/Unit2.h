#pragma once

#include "platform/Form.h"
#include "platform/SpinEdit.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace vernisel {

// The collection window: the count of photographs, the start page with or without
// pictures, and the image pages, after which the program ends.
class TForm2 : public TForm {
    Q_OBJECT
public:
    TForm2();

    QLabel* Label1;
    TSpinEdit* Edit1;
    QFrame* Bevel1;
    QPushButton* Button2;
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QPushButton* Button1;

    void FormCreate() override;
    void FormClose() override;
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

    State state_;
};

extern TForm2* Form2;

} // namespace vernisel
