#include "base/debug_log.h"

#include "base/text.h"

#include <cstdio>

namespace ferlo {

namespace {

constexpr std::size_t kPrintPieceSize = 800;

void printToStdout(std::string_view piece) {
    std::fwrite(piece.data(), 1, piece.size(), stdout);
    // A log read through a pipe or a file must not lose its last lines when
    // the program is stopped: every line goes out as soon as it ends.
    if (piece.ends_with('\n')) std::fflush(stdout);
}

DebugPrintSink& sink() {
    static DebugPrintSink current = printToStdout;
    return current;
}

}  // namespace

void DebugRows::append(std::string_view text) {
    auto kept = escapeForLog(text, true, kMaxRowBytes);
    // The cut is marked with an ellipsis (U+2026) and what it left out.
    if (kept.taken < text.size())
        kept.text += "\xE2\x80\xA6 (" + std::to_string(text.size() - kept.taken) + " bytes more)";
    rows_.push_back(std::move(kept.text));
    while (rows_.size() > kCapacity) rows_.pop_front();
    notifyListeners();
}

DebugRows& debugRows() {
    static DebugRows rows;
    return rows;
}

void setDebugPrintSink(DebugPrintSink newSink) { sink() = std::move(newSink); }
void resetDebugPrintSink() { sink() = printToStdout; }

void appDebugPrint(const std::string& text, bool internalConsole, bool alsoDebugPrint) {
    if (internalConsole) debugRows().append(text);
    if (!alsoDebugPrint) return;
    const std::string line = escapeForLog(text, false).text;
    // Long texts go out in pieces, like a throttled console would take them;
    // the line ends after the last piece.
    std::string_view rest(line);
    do {
        auto piece = rest.substr(0, kPrintPieceSize);
        rest.remove_prefix(piece.size());
        sink()(piece);
    } while (!rest.empty());
    sink()("\n");
}

}  // namespace ferlo
