#include "platform/MessageTexts.h"

namespace vernisel {

std::string HelpNotFoundText(std::string_view words, const std::vector<std::string>& lookedAt) {
    std::string text(words);
    for (const std::string& place : lookedAt) {
        text.append("\n").append(place);
    }
    return text;
}

std::string HelpNotOpenedText(std::string_view words, const std::string& page) {
    return std::string(words) + "\n" + page;
}

std::string ErrorDisplayText(std::string_view message) {
    // 46 is the code of "."; only the code counts, not what the character is. A
    // message ending in a letter, a digit, "/", ":", ";", "?", "@", a bracket or any
    // character beyond ASCII (each of whose UTF-8 bytes is above 46) gets a full stop
    // ("Question?" shows as "Question?."); one ending in ".", ",", "-", "!", a quote,
    // a closing parenthesis or a blank does not.
    std::string text(message);
    if (!text.empty() && static_cast<unsigned char>(text.back()) > 46) {
        text += '.';
    }
    return text;
}

} // namespace vernisel
