#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ferlo {

class NodeList;
class NodesSystem;

// How the simulated device treats element transfers, for tests and demos.
struct ElementStoreKnobs {
    // Commands ("dwrite", "dread", "dmove", "dswap") it refuses: index -1.
    std::vector<std::string> refused;
    // Refuse every data chunk numbered above this (0: none), of uploads and
    // downloads alike: a transfer that breaks off half way.
    std::int64_t failAfterChunks = 0;
};

// The elements a device keeps in the lists of its memory, slot by slot, and
// its side of "dwrite ", "dread ", "dmove " and "dswap ": a name header, data
// in numbered chunks as hexadecimal digits, gzip lists keeping (and reporting
// the size of) the compressed stream. The list node's names follow every
// header written. A slot never written answers made-up data for its name, so
// the fixture's elements can be downloaded.
class ElementStore {
public:
    ElementStore(NodesSystem& tree, ElementStoreKnobs knobs) : tree_(tree), knobs_(std::move(knobs)) {}

    // "dwrite ", "dread ", "dmove " or "dswap " and the rest.
    static bool isTransferCommand(const std::string& line);
    // The answer row of a transfer command line; none for a line that is no
    // transfer command.
    std::optional<std::string> handle(const std::string& line);
    // Whether the slot's element is whole: false once an upload wrote its
    // header and broke off (for tests that look at what a fault left).
    bool isComplete(const std::string& path, std::size_t slot) const;

private:
    struct Element {
        std::string data;    // the bytes (gzip lists: the compressed stream)
        std::string digits;  // a gzip upload's digits until its "gz" arrives
        bool complete = true;
    };

    std::string dwrite(NodeList& list, const std::string& path, std::int64_t index, std::int64_t chunk,
                       const std::string& digits);
    std::string dread(NodeList& list, const std::string& path, std::int64_t index, std::int64_t chunk);
    std::string reorder(NodeList& list, const std::string& path, bool swap, std::int64_t index, std::int64_t index2);
    Element& element(NodeList& list, const std::string& path, std::size_t slot);
    bool refuses(const std::string& command) const;

    NodesSystem& tree_;
    ElementStoreKnobs knobs_;
    std::map<std::pair<std::string, std::size_t>, Element> elements_;
};

}  // namespace ferlo
