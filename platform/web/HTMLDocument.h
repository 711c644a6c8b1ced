#pragma once

#include <string>
#include <vector>

namespace web {

// What a headless page needs of its HTML: the title and the scripts, in
// document order. No layout, no DOM tree.
struct HTMLDocument {
    struct Script {
        std::string src;  // as written, empty for an inline script
        std::string text; // inline source
    };

    std::string title; // entities decoded, white space collapsed
    bool hasTitle = false;
    std::vector<Script> scripts;

    // Comments and the content of <script>, <style>, <textarea> and <title>
    // are opaque; scripts of a non-script type (templates, JSON) are skipped.
    static HTMLDocument parse(const std::string& html);
};

// "&amp;", "&#39;", "&#x4e2d;" and the common named entities.
std::string decodeHTMLEntities(const std::string& text);

} // namespace web
