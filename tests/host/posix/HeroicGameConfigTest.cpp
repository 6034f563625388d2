/*
 * Feeds JSON texts to host::wine::HeroicGameWineOf and compares the prefix, wine binary and wine
 * type it returns. One text is a whole settings file; the others are short and each bends a single
 * rule, such as nesting depth, repeated members, escapes or a text that breaks off. A row's label
 * goes into the trace, so a failure names the rule that broke.
 */
#include "host/posix/HeroicGameConfig.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using host::wine::HeroicGameWine;

// A GamesConfig file as Heroic writes it.
const std::string kGamesConfig = R"({
  "Gravix3": {
    "autoInstallDxvk": true,
    "enviromentOptions": [],
    "launcherArgs": "",
    "nvidiaPrime": false,
    "winePrefix": "/home/player/Games/Heroic/Prefixes/default/Gravix 3",
    "wineVersion": {
      "bin": "/home/player/.config/heroic/tools/wine/Wine-GE-Proton8-26/bin/wine",
      "name": "Wine - Wine-GE-Proton8-26",
      "type": "wine",
      "lib": "/home/player/.config/heroic/tools/wine/Wine-GE-Proton8-26/lib64",
      "wineserver": "/home/player/.config/heroic/tools/wine/Wine-GE-Proton8-26/bin/wineserver"
    },
    "battlEyeRuntime": true
  },
  "version": "v0",
  "explicit": true
}
)";

TEST(HeroicGameConfigTest, TheFirstGameThatNamesAPrefixTellsItAndItsWine) {
    struct Case {
        const char* label;
        std::string json;
        // Without a value no game named a prefix. A game with a prefix but no usable wineVersion
        // is still a result, with its last two strings empty.
        std::optional<HeroicGameWine> game;
    };
    const Case cases[] = {
        {"as Heroic writes it", kGamesConfig,
         HeroicGameWine{"/home/player/Games/Heroic/Prefixes/default/Gravix 3",
                        "/home/player/.config/heroic/tools/wine/Wine-GE-Proton8-26/bin/wine",
                        "wine"}},
        {"escapes",
         R"({"g": {"winePrefix": "\/home\/J\u00f6rg\/\ud83c\udfae \"x\"\\y\tz",
                   "wineVersion": {"bin": "/p/proton", "type": "proton"}}})",
         HeroicGameWine{"/home/J\xC3\xB6rg/\xF0\x9F\x8E\xAE \"x\"\\y\tz", "/p/proton", "proton"}},
        {"a member's name holding the name sought",
         R"({"g": {"note \"winePrefix": "/wrong", "winePrefix": "/right"}})",
         HeroicGameWine{"/right", "", ""}},
        {"settings deeper than a game's are no game's",
         R"({"g": {"other": {"winePrefix": "/deep", "wineVersion": {"bin": "/w"}}}})",
         std::nullopt},
        {"a bin outside the wineVersion object",
         R"({"g": {"winePrefix": "/p", "wineVersion": {"name": "x", "inner": {"bin": "/no"}},
                   "bin": "/nor", "type": "proton"}})",
         HeroicGameWine{"/p", "", ""}},
        {"a wineVersion that is no object",
         R"({"g": {"wineVersion": {"bin": "/w", "type": "wine"}, "winePrefix": "/p",
                   "wineVersion": null}})",
         HeroicGameWine{"/p", "", ""}},
        {"the last of two members of a name wins",
         R"({"g": {"winePrefix": "/first", "winePrefix": "/second"}})",
         HeroicGameWine{"/second", "", ""}},
        {"a game without a prefix before one with",
         R"({"a": {"winePrefix": ""}, "b": {"winePrefix": null}, "c": {"winePrefix": "/c"}})",
         HeroicGameWine{"/c", "", ""}},
        {"a file cut short", R"({"g": {"winePrefix": "/cut", "wineVersion": {"bin": "/w)",
         HeroicGameWine{"/cut", "/w", ""}},
        {"an unknown escape", R"({"g": {"winePrefix": "/a\qb"}})", std::nullopt},
        {"no game", R"({"version": "v0", "winePrefix": "/top"})", std::nullopt},
        {"no text", "", std::nullopt},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.label);
        EXPECT_EQ(host::wine::HeroicGameWineOf(test.json), test.game);
    }
}

}  // namespace
