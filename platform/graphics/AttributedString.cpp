/*
 * Keeps UTF-8 text together with a list of attribute runs measured in UTF-16 units. The runs lie
 * in order, each ending where the next begins, and together they cover the whole text once it is
 * non-empty. Every edit goes through modify, which snaps its range to character starts, splits the
 * runs it cuts and changes the middle part, then calls normalize to drop empty runs and merge
 * equal neighbours. append and substring shift or clip runs in the same way. byteOffset and the
 * local utf16Length both walk the bytes with sequenceLength, so they agree on where characters
 * start.
 */
#include "platform/graphics/AttributedString.h"

#include <algorithm>

namespace gfx {

namespace {

// Length in bytes of the UTF-8 sequence starting with `lead` (1 for bad bytes).
size_t sequenceLength(unsigned char lead) {
    // A lead byte below 0x80 is ASCII; leads of the form 110xxxxx, 1110xxxx and 11110xxx open
    // two-, three- and four-byte sequences.
    if (lead < 0x80) return 1;
    if ((lead >> 5) == 0x6) return 2;
    if ((lead >> 4) == 0xE) return 3;
    if ((lead >> 3) == 0x1E) return 4;
    // Continuation bytes and other invalid leads count as one byte and one unit each.
    return 1;
}

size_t utf16Length(const std::string& s) {
    size_t units = 0;
    for (size_t i = 0; i < s.size();) {
        // A sequence cut short by the end of the text is clipped to the bytes left. Only a full
        // four-byte sequence is a surrogate pair, so "a" followed by one four-byte character (5
        // bytes) gives 1 + 2 = 3 units.
        size_t n = std::min(sequenceLength(static_cast<unsigned char>(s[i])), s.size() - i);
        units += n == 4 ? 2 : 1;
        i += n;
    }
    return units;
}

} // namespace

AttributedString::AttributedString(std::string text, TextAttributes attributes)
    : text_(std::move(text)), length_(utf16Length(text_)) {
    // Empty text gets no run at all, so attributes given with it are dropped.
    if (length_ > 0) runs_.push_back({{0, length_}, std::move(attributes)});
}

size_t AttributedString::byteOffset(size_t index) const {
    size_t units = 0, i = 0;
    while (i < text_.size()) {
        size_t n = std::min(sequenceLength(static_cast<unsigned char>(text_[i])), text_.size() - i);
        size_t w = n == 4 ? 2 : 1;
        // For "a" followed by a four-byte character, index 2 lies inside the pair: units 1 + 2 > 2
        // stops the walk at byte 1, the pair's start.
        if (units + w > index) break;  // index falls on or inside this character
        units += w;
        i += n;
    }
    return i;
}

// Snaps a UTF-16 index to the start of the character holding it.
static size_t snap(const AttributedString& s, size_t index) {
    // Maps the index to bytes and back, so an index inside a pair comes back as the pair's first
    // unit (2 becomes 1 in the example above).
    size_t byte = s.byteOffset(index);
    return utf16Length(s.string().substr(0, byte));
}

template <class F>
void AttributedString::modify(const Range& range, F&& change) {
    size_t start = snap(*this, std::min(range.location, length_));
    // When end() is below location, location + length wrapped past the largest size_t, and such a
    // range runs to the end of the text.
    size_t end = range.end() < range.location ? length_ : std::min(range.end(), length_);
    // An end at the text's length is already a boundary and is kept. An end inside a pair moves
    // back, which leaves the half pair unchanged.
    end = end == length_ ? end : snap(*this, end);
    if (start >= end) return;
    std::vector<Run> out;
    for (auto& run : runs_) {
        size_t rs = run.range.location, re = run.range.end();
        // Runs wholly outside the range pass through. A cut run splits into up to three parts: run
        // [0, 10) with range [3, 5) gives [0, 3) unchanged, [3, 5) changed and [5, 10) unchanged.
        if (re <= start || rs >= end) {
            out.push_back(run);
            continue;
        }
        if (rs < start) out.push_back({{rs, start - rs}, run.attributes});
        size_t ms = std::max(rs, start), me = std::min(re, end);
        Run mid{{ms, me - ms}, run.attributes};
        change(mid.attributes);
        out.push_back(mid);
        if (re > end) out.push_back({{end, re - end}, run.attributes});
    }
    runs_ = std::move(out);
    // Splitting can leave neighbours with equal attributes, for example when a change sets what a
    // run held already; normalize merges them back.
    normalize();
}

void AttributedString::normalize() {
    std::vector<Run> out;
    for (auto& run : runs_) {
        // Merging only adds length and never checks that locations meet, so it relies on the runs
        // being in order and touching.
        if (run.range.length == 0) continue;
        if (!out.empty() && out.back().attributes == run.attributes)
            out.back().range.length += run.range.length;
        else
            out.push_back(run);
    }
    runs_ = std::move(out);
}

void AttributedString::setAttributes(const Range& r, const TextAttributes& a) {
    modify(r, [&](TextAttributes& t) { t = a; });
}
void AttributedString::addFont(const Range& r, const Font& f) {
    modify(r, [&](TextAttributes& t) { t.font = f; });
}
void AttributedString::addColor(const Range& r, const Color& c) {
    modify(r, [&](TextAttributes& t) { t.color = c; });
}
void AttributedString::addBackgroundColor(const Range& r, const Color& c) {
    modify(r, [&](TextAttributes& t) { t.backgroundColor = c; });
}
void AttributedString::addStrikethrough(const Range& r, bool on, std::optional<Color> c) {
    modify(r, [&](TextAttributes& t) {
        t.strikethrough = on;
        t.strikethroughColor = c;
    });
}
void AttributedString::addUnderline(const Range& r, bool on, std::optional<Color> c) {
    modify(r, [&](TextAttributes& t) {
        t.underline = on;
        t.underlineColor = c;
    });
}
void AttributedString::addKern(const Range& r, double kern) {
    modify(r, [&](TextAttributes& t) { t.kern = kern; });
}
void AttributedString::addParagraphStyle(const Range& r, const ParagraphStyle& p) {
    modify(r, [&](TextAttributes& t) { t.paragraph = p; });
}

void AttributedString::append(const AttributedString& other) {
    for (auto run : other.runs_) {
        // The runs of `other` shift by this text's length. If both sides of the junction have
        // equal attributes, normalize merges them.
        run.range.location += length_;
        runs_.push_back(run);
    }
    text_ += other.text_;
    length_ += other.length_;
    normalize();
}

void AttributedString::append(const std::string& text, const TextAttributes& attributes) {
    append(AttributedString(text, attributes));
}

AttributedString AttributedString::substring(const Range& range) const {
    // Ends snap as in modify: the start moves back to its character, and the end does too unless
    // it is the text's end.
    size_t start = snap(*this, std::min(range.location, length_));
    size_t end = std::min(range.location + range.length, length_);
    end = end == length_ ? end : snap(*this, end);
    // An empty or reversed range gives an empty string with no runs.
    if (end <= start) return AttributedString();
    size_t b0 = byteOffset(start), b1 = byteOffset(end);
    AttributedString out;
    out.text_ = text_.substr(b0, b1 - b0);
    out.length_ = end - start;
    for (auto& run : runs_) {
        // Each run is clipped to [start, end) and shifted so the result starts at 0. Runs outside
        // the range give rs >= re and are skipped.
        size_t rs = std::max(run.range.location, start), re = std::min(run.range.end(), end);
        if (rs < re) out.runs_.push_back({{rs - start, re - rs}, run.attributes});
    }
    return out;
}

TextAttributes AttributedString::attributesAt(size_t index, Range* effective) const {
    for (auto& run : runs_) {
        if (index >= run.range.location && index < run.range.end()) {
            if (effective) *effective = run.range;
            return run.attributes;
        }
    }
    // An index at or past the end lies in no run, so it gets default attributes and an empty
    // effective range at that index.
    if (effective) *effective = {index, 0};
    return {};
}

} // namespace gfx
