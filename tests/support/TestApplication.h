#pragma once

#include "platform/Application.h"
#include "platform/Form.h"

#include <functional>

namespace vernisel::test {

// An application object of a test's own, on the back end of the build (on Qt, beside
// the test program's QApplication), with the arguments of a program named "tests".
class TestApplication : public TApplication {
public:
    TestApplication() : TApplication(argc_, argv_) {}

private:
    static inline int argc_ = 1;
    static inline char name_[] = "tests";
    static inline char* argv_[] = {name_, nullptr};
};

// A form that counts how often it closed, and runs onClose each time.
class CountingForm : public Form {
public:
    CountingForm() {
        OnClose = [this] {
            ++closes;
            if (onClose) {
                onClose();
            }
        };
    }
    int closes = 0;
    std::function<void()> onClose;
};

} // namespace vernisel::test
