#include "framework/core/export_frame.h"

#include <algorithm>
#include <cstring>

namespace qorv {

void LastMessage::Clear() {
    severity = kSuccess;
    std::memset(text, 0, sizeof(text));
}

void LastMessage::SetFailure(std::string_view message) {
    severity = kFailure;
    CopyHostText(text, message);
}

LastMessage& PluginLastMessage() {
    static LastMessage message;
    return message;
}

void CopyHostText(char* destination, std::string_view text) {
    if (destination == nullptr) return;  // an output the host does not want
    const std::size_t count = std::min<std::size_t>(text.size(), kTextSize);
    std::memcpy(destination, text.data(), count);
    std::memset(destination + count, 0, kTextSize - count);
    destination[kTextSize - 1] = '\0';
}

void StoreException(ExceptionText style, const std::exception* caught) {
    const bool own = style == ExceptionText::Own && caught != nullptr;
    PluginLastMessage().SetFailure(own ? std::string_view(caught->what()) : kGenericExceptionText);
}

}  // namespace qorv
