#pragma once

#include "platform/Form.h"
#include "platform/Types.h"

#include <QColor>
#include <QFont>
#include <QWidget>

class QMenu;

namespace vernisel::qt {

// A top-level window of the program on Qt (the widget of a form, platform/Form.h): a
// fixed client size, the window colour and font, centred on the desktop, and the
// form's menu. Closed, it hides; the form's closing rules are the platform layer's
// (FormWidget).
class Form : public QWidget {
    Q_OBJECT
public:
    enum class Border { Dialog, ToolWindow };

    // The windows' colour, kFormColor.
    static QColor DefaultColor();
    // A colour value as the layouts give it: red in the low byte, then green, then blue.
    static QColor FromColorValue(unsigned int value);
    // The 8-point sans font that stands in for "MS Sans Serif".
    static QFont DefaultFont();

    explicit Form(Border border = Border::Dialog);

    void SetClientSize(int width, int height); // also fixes the size and centres the form
    void SetCaption(const QString& caption);
    // Shown on right click anywhere on the form, in the form's font.
    void SetPopupMenu(QMenu* menu);
    QMenu* PopupMenu() const;
    void SetHelpContext(int context); // FormWidget: F1 then opens the help file
    int HelpContext() const;

    void Show();
    void Hide();
    void Close(); // the system's close, as the close box

    // Places a child control at (left, top) with the given size, in client pixels.
    static void Place(QWidget* control, int left, int top, int width, int height);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QMenu* popupMenu_ = nullptr;
    int helpContext_ = 0;
};

// The window of a platform form: what the system tells it goes to the form
// (FormWidget.cpp), the close box to its closing rules.
class FormWidget : public Form {
    Q_OBJECT
public:
    FormWidget(vernisel::Form& owner, Border border);
    vernisel::Form& Owner() const { return owner_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    vernisel::Form& owner_;
};

} // namespace vernisel::qt
