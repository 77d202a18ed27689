#pragma once

#include "platform/win32/Form.h"

#include <string>

namespace vernisel::win32 {

// Decodes JPEG data with the system's imaging component (WIC) into a 24-bit DIB at the
// form's scale of its size; null when it does not decode.
HBITMAP DecodeJpeg(const std::string& data, const Form& form);

} // namespace vernisel::win32
