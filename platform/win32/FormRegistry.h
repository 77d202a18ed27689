#pragma once

#include <vector>

namespace vernisel::win32 {

class Form;

// The forms made while an application runs and not yet destroyed, in the order made:
// a form joins the registry of the application that runs when it is made. The
// application keeps one (the main form is the first; long work disables the others);
// the registry itself calls no form.
class FormRegistry {
public:
    // The registry new forms join until it is destroyed; the one before comes back then.
    FormRegistry();
    ~FormRegistry();
    FormRegistry(const FormRegistry&) = delete;
    FormRegistry& operator=(const FormRegistry&) = delete;

    // The registry of the application that runs now; null when none runs.
    static FormRegistry* Current();

    void Add(Form* form);
    void Remove(Form* form);
    const std::vector<Form*>& Forms() const { return forms_; }

private:
    std::vector<Form*> forms_;
    FormRegistry* previous_ = nullptr;
};

} // namespace vernisel::win32
