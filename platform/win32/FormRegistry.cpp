/*
 * Registries nest like a stack through one file-level pointer: each constructor saves the pointer
 * and each destructor puts it back, so registries must be destroyed in the reverse order of their
 * making.
 */
#include "platform/win32/FormRegistry.h"

#include <algorithm>

namespace vernisel::win32 {
namespace {

FormRegistry* current = nullptr;

} // namespace

FormRegistry::FormRegistry() : previous_(current) {
    current = this;
}

FormRegistry::~FormRegistry() {
    current = previous_;
}

FormRegistry* FormRegistry::Current() {
    return current;
}

void FormRegistry::Add(Form* form) {
    if (std::find(forms_.begin(), forms_.end(), form) == forms_.end()) {
        forms_.push_back(form);
    }
}

void FormRegistry::Remove(Form* form) {
    forms_.erase(std::remove(forms_.begin(), forms_.end(), form), forms_.end());
}

} // namespace vernisel::win32
