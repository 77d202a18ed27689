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
};

extern TForm2* Form2;

} // namespace vernisel
