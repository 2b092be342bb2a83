#pragma once

#include "base/change_notifier.h"

#include <deque>
#include <functional>
#include <string>
#include <string_view>

namespace ferlo {

// The in-app log store: the newest 512 rows, oldest first. A row keeps at
// most 64 KiB of its text (an answer may be 64 MiB, and the store keeps 512 of
// them), ended by "… (N bytes more)" when it was cut. Texts from outside are
// kept with their control characters escaped, the CR LF row breaks excepted.
class DebugRows : public ChangeNotifier {
public:
    static constexpr std::size_t kCapacity = 512;
    static constexpr std::size_t kMaxRowBytes = std::size_t{64} * 1024;

    void append(std::string_view text);
    const std::deque<std::string>& rows() const { return rows_; }
    void clear() { rows_.clear(); }

private:
    std::deque<std::string> rows_;
};

// The process's one log store. The log is the single process-wide sink every
// layer writes to; everything else is handed to its users explicitly.
DebugRows& debugRows();

// Where `alsoDebugPrint` text goes. Standard output by default; tests capture it.
using DebugPrintSink = std::function<void(std::string_view piece)>;
void setDebugPrintSink(DebugPrintSink sink);
void resetDebugPrintSink();

// The log call: `internalConsole` appends to debugRows(), `alsoDebugPrint`
// writes to the debug print sink (long texts in pieces, never dropped, on one
// line: every control character in the text is escaped there).
void appDebugPrint(const std::string& text, bool internalConsole = false, bool alsoDebugPrint = false);

// The common case: standard output only.
inline void logLine(const std::string& text) { appDebugPrint(text, false, true); }

}  // namespace ferlo
