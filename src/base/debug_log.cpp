#include "base/debug_log.h"

#include "base/text.h"

#include <algorithm>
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

// The oldest rows go first, read or not.
template <typename Rows, typename Unread>
void keepCapacity(Rows& rows, Unread& unread, std::size_t capacity) {
    while (rows.size() + unread.size() > capacity) {
        if (!rows.empty())
            rows.pop_front();
        else
            unread.pop_front();
    }
}

}  // namespace

void DebugRows::append(std::string_view text, Finisher finisher) {
    const std::string_view kept = text.substr(0, kMaxRowBytes);
    // The cut is set before the listeners hear of the row: one may read the rows at once.
    unread_.push_back(Unread{std::string(kept), text.size() - kept.size(), finisher});
    keepCapacity(rows_, unread_, kCapacity);
    notifyListeners();
}

void DebugRows::append(std::string&& text, Finisher finisher) {
    const auto cut = text.size() - std::min(text.size(), kMaxRowBytes);
    text.resize(text.size() - cut);
    unread_.push_back(Unread{std::move(text), cut, finisher});
    keepCapacity(rows_, unread_, kCapacity);
    notifyListeners();
}

const std::deque<std::string>& DebugRows::rows() const {
    for (auto& row : unread_) {
        const std::string finished = row.finisher ? row.finisher(row.text) : std::string();
        const std::string_view text = row.finisher ? std::string_view(finished) : std::string_view(row.text);
        auto kept = escapeForLog(text, true, kMaxRowBytes);
        const auto left = row.cut + (text.size() - kept.taken);
        // The cut is marked with an ellipsis (U+2026) and what it left out.
        if (left > 0) kept.text += "\xE2\x80\xA6 (" + std::to_string(left) + " bytes more)";
        rows_.push_back(std::move(kept.text));
    }
    unread_.clear();
    return rows_;
}

void DebugRows::clear() {
    rows_.clear();
    unread_.clear();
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
