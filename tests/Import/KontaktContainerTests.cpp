#include "Import/KontaktContainer.h"

#include "KontaktTestWriter.h"

#include <gtest/gtest.h>

namespace orvella::engine
{
namespace
{
using W = test::KontaktTestWriter;
using Bytes = W::Bytes;

const Bytes presetA = { 'A', 'A', 'A' };
const Bytes presetB = { 'B' };

/** The preset bytes the walk returns, or "<error>". */
std::string walk (const Bytes& file)
{
    const auto result = readKontaktContainerPresetChunk (file.data(), file.size());
    if (result.error.isNotEmpty())
    {
        EXPECT_EQ (result.error, kontakt_texts::noContainerPreset);
        return "<error>";
    }
    return std::string (static_cast<const char*> (result.bytes.getData()), result.bytes.getSize());
}

Bytes nestedItems (int depth, const Bytes& innermostFrame)
{
    auto item = W::item (innermostFrame);
    for (int i = 1; i < depth; ++i)
        item = W::item (W::innermost(), { item });
    return item;
}

Bytes nestedSubtrees (int levels, bool compressed)
{
    auto item = W::containerFile (presetA);
    for (int i = 0; i < levels; ++i)
        item = W::item (W::subtreeFrame (item, compressed));
    return item;
}

TEST (KontaktContainer, WalksItemsFramesAndSubtrees)
{
    const std::vector<Bytes> manyChildren (4096, W::item (W::innermost()));
    const std::vector<Bytes> tooManyChildren (4097, W::item (W::innermost()));
    auto truncated = W::containerFile (presetA);
    truncated.pop_back();

    struct Row
    {
        const char* what;
        Bytes file;
        std::string expected;
    };
    const std::vector<Row> rows = {
        { "one item with the preset frame", W::containerFile (presetA), "AAA" },
        { "preset frame inside another frame",
          W::item (W::frame (200, W::frame (201, W::presetFrame (presetA), {}), { 9, 9 })), "AAA" },
        { "preset in a child item", W::item (W::innermost(), { W::item (W::innermost()), W::containerFile (presetA) }),
          "AAA" },
        { "the first preset with data wins",
          W::item (W::innermost(), { W::containerFile (presetA), W::containerFile (presetB) }), "AAA" },
        { "an empty preset does not stop the search",
          W::item (W::innermost(), { W::containerFile ({}), W::containerFile (presetB) }), "B" },
        { "only empty presets", W::containerFile ({}), "<error>" },
        { "no preset frame", W::item (W::innermost()), "<error>" },
        { "subtree stored plainly", W::item (W::subtreeFrame (W::containerFile (presetA), false)), "AAA" },
        { "subtree compressed, level 1", W::item (W::subtreeFrame (W::containerFile (presetA), true, 1)), "AAA" },
        { "subtree compressed, level 2", W::item (W::subtreeFrame (W::containerFile (presetA), true, 2)), "AAA" },
        { "declared size one short", W::item (W::subtreeFrame (W::containerFile (presetA), true, 1, -1)), "<error>" },
        { "declared size one long", W::item (W::subtreeFrame (W::containerFile (presetA), true, 1, 1)), "<error>" },
        { "item without its 1", W::item (W::presetFrame (presetA), {}, 2), "<error>" },
        { "item without hsin", W::item (W::presetFrame (presetA), {}, 1, "nish"), "<error>" },
        { "4096 children, the preset after them", W::item (W::presetFrame (presetA), manyChildren), "AAA" },
        { "4097 children", W::item (W::presetFrame (presetA), tooManyChildren), "<error>" },
        { "a child that fails fails the walk",
          W::item (W::presetFrame (presetA), { W::item (W::innermost(), {}, 1, "xxxx") }), "<error>" },
        { "truncated file", truncated, "<error>" },
        { "empty file", {}, "<error>" },
        { "items 64 deep", nestedItems (64, W::presetFrame (presetA)), "AAA" },
        { "items 65 deep", nestedItems (65, W::presetFrame (presetA)), "<error>" },
        { "compressed subtrees 8 deep", nestedSubtrees (8, true), "AAA" },
        { "compressed subtrees 9 deep", nestedSubtrees (9, true), "<error>" },
        { "plain subtrees 20 deep", nestedSubtrees (20, false), "AAA" },
    };

    for (const auto& row : rows)
        EXPECT_EQ (walk (row.file), row.expected) << row.what;
}

TEST (KontaktContainer, RefusesFrameFieldsThatDoNotHold)
{
    auto frameWithSize = [] (std::uint64_t size)
    {
        W::Out o;
        o.u64 (size).zeros (4).u32 (7).u32 (1);
        return W::item (o.bytes);
    };
    auto presetOwn = [] (std::uint32_t first, std::uint32_t length, size_t present)
    {
        W::Out own;
        own.u32 (first).zeros (4).u32 (1).u32 (length).zeros (4).zeros (present);
        return W::item (W::frame (109, W::innermost(), own.bytes));
    };
    auto subtreeOwn = [] (std::uint32_t decompressed, std::uint32_t compressed, size_t present)
    {
        W::Out own;
        own.u32 (1).u8 (1).u32 (decompressed).u32 (compressed).zeros (present);
        return W::item (W::frame (115, W::innermost(), own.bytes));
    };

    const std::vector<std::pair<const char*, Bytes>> rows = {
        { "frame size below its header", frameWithSize (12) },
        { "frame size past the item", frameWithSize (1000) },
        { "frame size below 8", frameWithSize (4) },
        { "preset field that is not 1", presetOwn (2, 1, 1) },
        { "preset length past the frame", presetOwn (1, 10, 3) },
        { "compressed size 0", subtreeOwn (10, 0, 0) },
        { "decompressed size 0", subtreeOwn (0, 1, 1) },
        { "compressed bytes past the frame", subtreeOwn (10, 50, 4) },
        { "declared size above the limit", subtreeOwn (0xffffffffu, 4, 4) },
    };

    for (const auto& [what, file] : rows)
        EXPECT_EQ (walk (file), "<error>") << what;
}
} // namespace
} // namespace orvella::engine
