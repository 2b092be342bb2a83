/*
 * Answers the four element transfer commands against lists of the node tree and remembers the
 * bytes behind each slot. A command line is split into path and JSON request, checked once against
 * the list, then passed to the upload, download or reorder code. Names live in the list node and
 * bytes in a map keyed by path and slot, so code that changes one has to keep the other in step.
 * An upload sends its name header first and then its data chunks in rising order, since
 * completeness is judged by the chunk that arrives last.
 */
#include "devsim/element_store.h"

#include "base/debug_log.h"
#include "base/text.h"
#include "memory/element_format.h"
#include "tree/json.h"
#include "tree/node_list.h"
#include "tree/nodes_system.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ferlo {

namespace {

constexpr char kLog[] = "ElementStore: ";

// Uploads and downloads both take their chunk length from here, so an offset means the same in
// either direction. A list without a positive chunk size of its own uses the default.
std::int64_t chunkSizeOf(const NodeList& list) { return list.chunk > 0 ? list.chunk : kDefaultChunkSize; }

std::string answerRow(const std::string& path, Json object) { return path + ":" + jsonDump(object); }

// Accepted indexes are zero or more, so -1 cannot be mistaken for a slot. The chunk number is
// echoed to show which request failed.
std::string refusal(const std::string& path, std::int64_t chunk) {
    return answerRow(path, Json{{"index", -1}, {"chunk", chunk}});
}

// Data for an element the fixture names but nobody wrote: a short text for
// presets and models, a decaying tone for impulse responses.
std::string madeUpData(const NodeList& list, const std::string& name) {
    const auto size = static_cast<std::size_t>(std::max<long long>(list.size, 0));
    std::string data(size, '\0');
    if (startsWith(list.item_type, "wav")) {
        // Only whole four-byte samples are written; one to three bytes left over at the end stay
        // zero. The tone starts at 0, and its envelope falls to about 37% by sample 200.
        for (std::size_t i = 0; i + 4 <= size; i += 4) {
            const double t = static_cast<double>(i / 4);
            const float sample = static_cast<float>(std::exp(-t / 200.0) * std::sin(t * 0.3));
            std::memcpy(&data[i], &sample, 4);  // little-endian, as the device keeps it
        }
        return data;
    }
    const std::string text = "{\"name\":\"" + name + "\",\"made_by\":\"ferlo-devsim\"}";
    // The text is cut when the element is smaller than it, and the zeros from the allocation fill
    // the rest when it is larger.
    std::memcpy(data.data(), text.data(), std::min(text.size(), size));
    return data;
}

}  // namespace

bool ElementStore::refuses(const std::string& command) const {
    return std::find(knobs_.refused.begin(), knobs_.refused.end(), command) != knobs_.refused.end();
}

bool ElementStore::isTransferCommand(const std::string& line) {
    // The trailing space belongs to the match, so a longer word that merely starts with a
    // command's letters is not taken for one.
    return startsWith(line, "dwrite ") || startsWith(line, "dread ") || startsWith(line, "dmove ") ||
           startsWith(line, "dswap ");
}

std::optional<std::string> ElementStore::handle(const std::string& line) {
    if (!isTransferCommand(line)) return std::nullopt;
    const auto space = line.find(' ');
    const auto word = line.substr(0, space);

    const auto colon = line.find(':', space + 1);
    // The path ends at the first colon, so colons inside the JSON do no harm. Without any colon
    // the request stays null, no index is found in it, and the line is refused below.
    const std::string path = line.substr(space + 1, colon == std::string::npos ? std::string::npos : colon - space - 1);
    const Json request = colon == std::string::npos ? Json() : parseJson(std::string_view(line).substr(colon + 1));
    auto* list = dynamic_cast<NodeList*>(tree_.getNodeFromPath(path));
    // A missing key and a value that is not an integer both give none, so callers need only one
    // test.
    const auto integer = [&](const char* key) -> std::optional<std::int64_t> {
        if (!request.is_object() || !request.contains(key) || !request[key].is_number_integer()) return std::nullopt;
        return request[key].get<std::int64_t>();
    };
    const auto index = integer("index");
    const auto chunk = integer("chunk").value_or(0);
    // The order matters: the list and the index are tested before they are used. The handlers
    // below index the names without checking again, so they rely on this range test.
    if (!list || !index || *index < 0 || static_cast<std::size_t>(*index) >= list->value.size() || refuses(word)) {
        logLine(std::string(kLog) + "refused: " + line.substr(0, 120));
        return refusal(path, chunk);
    }
    if (word == "dwrite") {
        // An index was found above, so the request is known to be an object here. A missing or
        // non-text value becomes an empty string of digits.
        const auto value = request.contains("value") && request["value"].is_string()
                               ? request["value"].get<std::string>()
                               : std::string();
        return dwrite(*list, path, *index, chunk, value);
    }
    if (word == "dread") return dread(*list, path, *index, chunk);
    // Only moves and swaps get this far, and their second slot needs the same range check as the
    // first.
    const auto index2 = integer("index2");
    if (!index2 || *index2 < 0 || static_cast<std::size_t>(*index2) >= list->value.size()) {
        logLine(std::string(kLog) + "refused: " + line.substr(0, 120));
        return refusal(path, chunk);
    }
    return reorder(*list, path, word == "dswap", *index, *index2);
}

bool ElementStore::isComplete(const std::string& path, std::size_t slot) const {
    const auto it = elements_.find({path, slot});
    return it == elements_.end() || it->second.complete;
}

// Creates the entry on first use and keeps it, so repeated reads see the same bytes, even after a
// rename. If compression fails the data is empty, and a download of it is refused.
ElementStore::Element& ElementStore::element(NodeList& list, const std::string& path, std::size_t slot) {
    const auto key = std::make_pair(path, slot);
    auto it = elements_.find(key);
    if (it == elements_.end()) {
        Element made;
        made.data = madeUpData(list, list.value[slot]);
        if (list.gzip) made.data = gzipCompress(made.data).value_or(std::string());
        it = elements_.emplace(key, std::move(made)).first;
    }
    return it->second;
}

std::string ElementStore::dwrite(NodeList& list, const std::string& path, std::int64_t index, std::int64_t chunk,
                                 const std::string& digits) {
    const auto slot = static_cast<std::size_t>(index);
    const auto size = static_cast<std::size_t>(std::max<long long>(list.size, 0));
    const auto chunkBytes = static_cast<std::size_t>(chunkSizeOf(list));
    const auto ok = answerRow(path, Json{{"index", index}, {"chunk", chunk}});
    if (chunk <= 0) {
        // A header: a new element (0), or a new name for the one there (-1).
        const auto header = fromHex(digits);
        // The header must have exactly the fixed length; the name ends at its first zero byte, or
        // fills the header when there is none.
        if (!header || header->size() != kNameHeaderBytes) return refusal(path, chunk);
        const auto end = header->find('\0');
        const std::string name = latin1ToUtf8(header->substr(0, end));
        // An empty name clears the slot even when the chunk number asks for a rename only.
        if (chunk == 0 || name.empty()) {
            Element fresh;
            // Plain lists get their full size at once so that chunks can be copied into place. A
            // gzip element stays empty until its whole stream has arrived.
            fresh.data.assign(list.gzip ? 0 : size, '\0');
            // A cleared slot expects no data and so counts as whole; a named one stays incomplete
            // until its last chunk.
            fresh.complete = name.empty();
            elements_[{path, slot}] = std::move(fresh);
        }
        list.value[slot] = name;
        list.notifyListeners();
        return ok;
    }
    // Only data chunks are counted: with a limit of 3, the header and chunks 1 to 3 pass and chunk
    // 4 is refused, leaving the element incomplete.
    if (knobs_.failAfterChunks > 0 && chunk > knobs_.failAfterChunks) return refusal(path, chunk);
    auto& stored = element(list, path, slot);
    if (list.gzip) {
        // The compressed stream ends where "gz" is; the zeros after it only
        // fill the last chunk.
        stored.digits += digits;
        // Neither letter is a hexadecimal digit, so the marker cannot occur within the data.
        // Searching all digits collected so far also finds a marker split across two chunks.
        if (const auto end = stored.digits.find("gz"); end != std::string::npos) {
            const auto compressed = fromHex(std::string_view(stored.digits).substr(0, end));
            if (!compressed) return refusal(path, chunk);
            stored.data = *compressed;
            stored.digits.clear();
            stored.complete = true;
        }
        return ok;
    }
    const auto bytes = fromHex(digits);
    const auto offset = static_cast<std::size_t>(chunk - 1) * chunkBytes;
    // A chunk reaching past the end is refused whole, before any byte is copied. For 1200 bytes in
    // chunks of 512, chunk 3 starts at 1024 and may carry at most 176 bytes.
    if (!bytes || offset + bytes->size() > size) return refusal(path, chunk);
    std::copy(bytes->begin(), bytes->end(), stored.data.begin() + static_cast<std::ptrdiff_t>(offset));
    // Looks only at where this chunk ends, not at whether the earlier ones came.
    stored.complete = offset + bytes->size() == size;
    return ok;
}

std::string ElementStore::dread(NodeList& list, const std::string& path, std::int64_t index, std::int64_t chunk) {
    const auto slot = static_cast<std::size_t>(index);
    if (chunk < 1 || list.value[slot].empty()) return refusal(path, chunk);
    if (knobs_.failAfterChunks > 0 && chunk > knobs_.failAfterChunks) return refusal(path, chunk);
    const auto& stored = element(list, path, slot);
    const auto chunkBytes = static_cast<std::size_t>(chunkSizeOf(list));
    const auto offset = static_cast<std::size_t>(chunk - 1) * chunkBytes;
    // With 1200 bytes and chunks of 512, chunk 3 starts at 1024 and is served, while chunk 4 would
    // start at 1536 and is refused.
    if (offset >= stored.data.size()) return refusal(path, chunk);
    // The last chunk of a stream is filled up with zeros, as a device sends whole chunks.
    std::string piece = stored.data.substr(offset, chunkBytes);
    piece.resize(chunkBytes, '\0');
    // The reported size lets the receiver cut the zero filling off the last chunk.
    return answerRow(path, Json{{"index", index},
                                {"chunk", chunk},
                                {"value", toLowerHex(piece)},
                                {"size", static_cast<std::int64_t>(list.gzip ? stored.data.size() : list.size)}});
}

std::string ElementStore::reorder(NodeList& list, const std::string& path, bool swap, std::int64_t index,
                                  std::int64_t index2) {
    const auto a = static_cast<std::size_t>(index);
    const auto b = static_cast<std::size_t>(index2);
    // Slots keep their data with their names: move both together.
    std::vector<std::optional<Element>> stored(list.value.size());
    // Takes every stored element of this list out of the map first, so that writing them back
    // cannot overwrite one not yet moved. Slots without an entry stay none.
    for (std::size_t i = 0; i < stored.size(); ++i) {
        const auto it = elements_.find({path, i});
        if (it != elements_.end()) stored[i] = std::move(it->second);
        elements_.erase({path, i});
    }
    auto& names = list.value;
    if (swap) {
        std::swap(names[a], names[b]);
        std::swap(stored[a], stored[b]);
    } else {
        auto name = names[a];
        auto data = std::move(stored[a]);
        names.erase(names.begin() + static_cast<std::ptrdiff_t>(a));
        stored.erase(stored.begin() + static_cast<std::ptrdiff_t>(a));
        // The second index is the final position, counted after the removal: moving 0 to 2 in A B
        // C D gives B C D, then B C A D.
        names.insert(names.begin() + static_cast<std::ptrdiff_t>(b), std::move(name));
        stored.insert(stored.begin() + static_cast<std::ptrdiff_t>(b), std::move(data));
    }
    for (std::size_t i = 0; i < stored.size(); ++i)
        if (stored[i]) elements_[{path, i}] = std::move(*stored[i]);
    list.notifyListeners();
    return answerRow(path, Json{{"index", index}, {"index2", index2}});
}

}  // namespace ferlo
