#pragma once

// The question boxes of the windows answered as a user answers them: the box itself
// shows, and a key or a click answers it.

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace vernisel::test {

// What a question box showed.
struct SeenBox {
    QString text;
    QStringList buttons; // left to right
};

// Answers the next question box, once it shows: notes what it shows, then hands it to
// `answer`, which presses what a user would.
class BoxAnswerer {
public:
    explicit BoxAnswerer(std::function<void(QMessageBox&)> answer) : answer_(std::move(answer)) {
        QObject::connect(&poll_, &QTimer::timeout, [this] { Look(); });
        poll_.start(10);
    }
    const std::vector<SeenBox>& Seen() const { return seen_; }

private:
    void Look() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible()) {
            return;
        }
        poll_.stop();
        QList<QAbstractButton*> buttons = box->buttons();
        std::sort(buttons.begin(), buttons.end(), [](QAbstractButton* a, QAbstractButton* b) {
            return a->geometry().x() < b->geometry().x();
        });
        SeenBox seen{box->text(), {}};
        for (QAbstractButton* button : buttons) {
            seen.buttons << button->text();
        }
        seen_.push_back(seen);
        answer_(*box);
    }

    std::function<void(QMessageBox&)> answer_;
    QTimer poll_;
    std::vector<SeenBox> seen_;
};

// The key as a user presses it in the box: it goes to the box's focused control.
inline void PressKey(QMessageBox& box, Qt::Key key) {
    QWidget* focused = QApplication::focusWidget();
    QTest::keyClick(focused != nullptr && box.isAncestorOf(focused) ? focused : &box, key);
}

inline void ClickButton(QMessageBox& box, const QString& caption) {
    for (QAbstractButton* button : box.buttons()) {
        if (button->text() == caption) {
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    }
    ADD_FAILURE() << "no button " << caption.toStdString();
    box.reject();
}

} // namespace vernisel::test
