#pragma once

#include "platform/Form.h"
#include "platform/Jpeg.h"

#include <QFrame>
#include <QLabel>

namespace vernisel {

// The About window: the author's photograph and credits; the e-mail and home-page
// addresses open when clicked; a click on the window or Esc closes it.
class TForm3 : public TForm {
    Q_OBJECT
public:
    TForm3();

    QFrame* Bevel1;
    TImage* Image1;
    QLabel* Label1;
    QLabel* Label6;
    QLabel* Label2;
    QLabel* Label7;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;

    void Label2Click();
    void Label3Click();
    void FormMouseDown();
    void FormKeyDown(int key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

extern TForm3* Form3;

} // namespace vernisel
