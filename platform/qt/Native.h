#pragma once

// The Qt side of the platform layer's objects, and the widgets behind them for tests.
// Only platform/qt and tests include this.

#include "platform/Application.h"
#include "platform/Controls.h"
#include "platform/FileControls.h"
#include "platform/Form.h"
#include "platform/ProgressWindow.h"
#include "platform/qt/FileControls.h"
#include "platform/qt/Form.h"
#include "platform/qt/Jpeg.h"
#include "platform/qt/SpinEdit.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <memory>

namespace vernisel {

namespace qt {
class ProgressWindow;
}

struct Form::Native {
    // Owned: a form is deleted only with its neutral object.
    std::unique_ptr<qt::Form> widget;
};

struct Control::Native {
    // Parented to the form's widget, and deleted with the control.
    QPointer<QWidget> widget;
};

struct PopupMenu::Native {
    std::unique_ptr<QMenu> menu;
};

struct Timer::Native {
    QTimer timer;
};

// The key a Qt key is for the windows.
Key KeyOf(int qtKey);

namespace qt {

// The interface's UTF-8 texts to Qt's, and back.
inline QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
inline std::string ToUtf8(const QString& text) {
    return text.toUtf8().toStdString();
}

// The widgets behind the platform objects, for tests.
Form* Widget(const vernisel::Form* form);
ProgressWindow* Widget(const vernisel::ProgressWindow* window);
QPushButton* Widget(const Button* button);
QPlainTextEdit* Widget(const Memo* memo);
QLabel* Widget(const Label* label);
QFrame* Widget(const Bevel* bevel);
QRadioButton* Widget(const RadioButton* button);
Picture* Widget(const vernisel::Picture* picture);
SpinEdit* Widget(const vernisel::SpinEdit* edit);
DriveComboBox* Widget(const vernisel::DriveComboBox* box);
FolderList* Widget(const vernisel::FolderList* list);
FileList* Widget(const vernisel::FileList* list);
QMenu* Widget(const PopupMenu* menu);
QAction* Action(const PopupMenu* menu, const PopupMenu::Item* item);

} // namespace qt
} // namespace vernisel
