// The frame that every export of a plug-in runs in: a fresh last message and
// a guard that keeps any exception from crossing into the host, turning it
// into the last message and the export's failure value.
#pragma once

#include <qorv/abi.h>

#include <exception>
#include <string_view>

// Marks a function that the library exports to the host.
#define QORV_EXPORT extern "C" __attribute__((visibility("default")))

namespace qorv {

// The plug-in's last message: severity 0 for success, 2 for failure, and a
// text of at most 255 characters.
struct LastMessage {
    static constexpr int kSuccess = 0;
    static constexpr int kFailure = 2;

    int severity = kSuccess;
    char text[kTextSize] = {};

    void Clear();
    void SetFailure(std::string_view message);
};

LastMessage& PluginLastMessage();

// Stores message as the plug-in's failure and gives result back, for the
// early returns of an export's work.
template <class Result>
Result FailWith(std::string_view message, Result result) {
    PluginLastMessage().SetFailure(message);
    return result;
}

// Copies text into a host buffer of kTextSize characters: at most that many
// copied, the rest zero-filled, the last character always 0.  A null
// destination is an output that the host does not want.
void CopyHostText(char* destination, std::string_view text);

// Writes one output of an export; a null pointer means that the host does
// not want it.
template <class T, class Value>
void WriteOutput(T* destination, Value value) {
    if (destination != nullptr) *destination = static_cast<T>(value);
}

// What a caught exception leaves as the message: the exception's own text
// (the dialog-based plug-ins) or one fixed text (quantizers, colour spaces).
enum class ExceptionText { Own, Generic };

inline constexpr std::string_view kGenericExceptionText = "Exception encountered";

void StoreException(ExceptionText style, const std::exception* caught);

// Runs body under the frame.  Every export but dllGetLastMessage starts with
// a fresh message.
template <class Result, class Body>
Result RunExport(ExceptionText style, Result failure, Body&& body, bool resetMessage = true) {
    if (resetMessage) PluginLastMessage().Clear();
    try {
        return body();
    } catch (const std::exception& caught) {
        StoreException(style, &caught);
    } catch (...) {
        StoreException(style, nullptr);
    }
    return failure;
}

}  // namespace qorv
