/*
 * Loads the catalogue and the bundle, then checks them against each other. Every card needs its
 * own texture, items may fall back to a shared one, and the encoded bundle must fit in one frame.
 * Problems from these checks are gathered and refused together, after each loader has already
 * refused its own.
 */
#include "content/content.h"

#include "content/content_error.h"
#include "log/log.h"
#include "model/words.h"
#include "protocol/codec_protocol.h"

#include <fmt/format.h>

namespace server::content {

std::vector<std::string> check_art(const Catalogue& catalogue, const Bundle& bundle) {
    std::vector<std::string> problems;
    for (const Card& card : catalogue.cards) {
        // The card's own texture name; there is no fallback, so a missing one is always a problem.
        std::string tex = card.get_tex_name();
        if (!bundle.has_texture(tex))
            problems.push_back(fmt::format("card \"{}\" has no art: textures/{}.png is missing", card.ty, tex));
    }
    // Items fall back to "item_unknown" on the client, so only that one is vital.
    bool fallback = bundle.has_texture("item_unknown");
    for (const CraftItem& item : catalogue.items) {
        std::string tex = "item_" + common::model::to_snake_case(item.ty);
        if (bundle.has_texture(tex)) continue;
        if (!fallback)
            problems.push_back(fmt::format("item \"{}\" has no picture: textures/{}.png and item_unknown.png are "
                                           "both missing",
                                           item.ty, tex));
        else
            common::log::warn("server::content", "Item {} has no picture of its own ({}.png)", item.ty, tex);
    }
    return problems;
}

Content load_content(const std::filesystem::path& dir) {
    // The catalogue loads before the bundle, and either throws on its own problems before the
    // cross-checks run.
    Content c{load_catalogue(dir / "catalogue.json", dir / "round_abilities.json"), load_bundle(dir / "bundle")};
    auto problems = check_art(c.catalogue, c.bundle);
    // The bundle travels as one frame, and clients refuse larger ones.
    if (c.bundle.encoded.size() + 64 > common::protocol::kMaxFramePayload)
        problems.push_back(fmt::format("the bundle takes {} bytes, over the {} byte frame limit",
                                       c.bundle.encoded.size(), common::protocol::kMaxFramePayload));
    if (!problems.empty()) refuse("The assets do not fit together:", problems);
    return c;
}

}  // namespace server::content
