/*
 * Turns an attributed string into one Pango layout, measures it and, given a cairo context, draws
 * it. The text is first repaired byte for byte into valid UTF-8, so that each run's byte range can
 * be mapped onto Pango attributes starting on character boundaries. TextRenderer::run does all the
 * work under FontSet's mutex, on one measuring context kept for the life of the process: it
 * applies the first paragraph style, wraps to a bounded width, cuts lines by maxLines and height,
 * ellipsizes by setting a layout height, and then reads metrics from the same lines it draws. The
 * public layout and measure helpers call run without a context.
 */
#include "platform/graphics/TextLayout.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include <pango/pangocairo.h>

#include "platform/graphics/FontSet.h"
#include "platform/graphics/TextRenderer.h"

namespace gfx {

namespace {

// A component clamped to 0–1 and scaled to Pango's 16-bit range, e.g. 0.5 becomes lround(32767.5)
// = 32768 and 1.3 becomes 65535.
guint16 channel(double v) { return guint16(std::lround(std::clamp(v, 0.0, 1.0) * 65535)); }

// The list takes ownership of the attribute, so callers never free what they pass in.
void insert(PangoAttrList* list, PangoAttribute* attr, guint start, guint end) {
    attr->start_index = start;
    attr->end_index = end;
    pango_attr_list_insert(list, attr);
}

void addColor(PangoAttrList* list, const Color& c, guint s, guint e) {
    insert(list, pango_attr_foreground_new(channel(c.red()), channel(c.green()), channel(c.blue())), s, e);
    // The alpha value is kept at 1 or above, so a colour with alpha near 0 still gives a nonzero
    // attribute value.
    insert(list, pango_attr_foreground_alpha_new(std::max<guint16>(1, channel(c.alpha()))), s, e);
}

// Lengths past this are "no limit" (callers pass the largest float for that).
constexpr double kUnbounded = 1e6;

// NaN, infinity, zero, negative values and anything from 1e6 up, such as the largest float, all
// count as unbounded.
bool limited(double length) { return std::isfinite(length) && length > 0 && length < kUnbounded; }

// Pango takes valid UTF-8 only: bad bytes and NULs become "?" so that byte
// offsets, and with them the attribute ranges, stay where they were.
std::string validText(const std::string& text) {
    std::string out = text;
    const gchar* end = nullptr;
    size_t from = 0;
    // g_utf8_validate stops at the first bad byte and reports it in `end`; that single byte
    // becomes '?' and the scan resumes after it. The length never changes, e.g. "a\xC3" becomes
    // "a?".
    while (from < out.size() && !g_utf8_validate(out.data() + from, gssize(out.size() - from), &end)) {
        size_t bad = size_t(end - out.data());
        out[bad] = '?';
        from = bad + 1;
    }
    return out;
}

// A byte offset moved back to the start of the character holding it.
guint charStart(const std::string& text, size_t offset) {
    while (offset > 0 && offset < text.size() && (static_cast<unsigned char>(text[offset]) & 0xC0) == 0x80) --offset;
    // Offset 0 and offsets at or past the end come back unchanged; an offset on a continuation
    // byte (10xxxxxx) steps back, e.g. offset 2 in "aé" (61 C3 A9) becomes 1.
    return guint(offset);
}

// The caller owns the returned list's reference. Run ranges go through byteOffset and then
// charStart against the repaired text.
PangoAttrList* attributesOf(const AttributedString& text, const std::string& valid) {
    PangoAttrList* list = pango_attr_list_new();
    for (auto& run : text.runs()) {
        guint s = charStart(valid, text.byteOffset(run.range.location));
        guint e = charStart(valid, text.byteOffset(run.range.end()));
        // A run that is empty, or that collapses once both ends are moved to character starts,
        // adds nothing.
        if (s >= e) continue;
        const TextAttributes& a = run.attributes;
        if (a.font) {
            // The attribute copies the description, which is why it is freed right away.
            PangoFontDescription* d = FontSet::describe(*a.font);
            insert(list, pango_attr_font_desc_new(d), s, e);
            pango_font_description_free(d);
        }
        if (a.color) addColor(list, *a.color, s, e);
        if (a.backgroundColor) {
            const Color& c = *a.backgroundColor;
            insert(list, pango_attr_background_new(channel(c.red()), channel(c.green()), channel(c.blue())), s, e);
            insert(list, pango_attr_background_alpha_new(std::max<guint16>(1, channel(c.alpha()))), s, e);
        }
        if (a.strikethrough) {
            insert(list, pango_attr_strikethrough_new(TRUE), s, e);
            // A line colour is added only together with the line itself; a colour on its own is
            // ignored.
            if (auto& c = a.strikethroughColor)
                insert(list, pango_attr_strikethrough_color_new(channel(c->red()), channel(c->green()), channel(c->blue())), s, e);
        }
        if (a.underline) {
            insert(list, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), s, e);
            if (auto& c = a.underlineColor)
                insert(list, pango_attr_underline_color_new(channel(c->red()), channel(c->green()), channel(c->blue())), s, e);
        }
        // Points become Pango units (PANGO_SCALE per point), e.g. a kern of 0.5 becomes 512.
        if (a.kern != 0) insert(list, pango_attr_letter_spacing_new(int(std::lround(a.kern * PANGO_SCALE))), s, e);
        if (a.baselineOffset != 0) insert(list, pango_attr_rise_new(int(std::lround(a.baselineOffset * PANGO_SCALE))), s, e);
        // The paragraph's minimum line height is applied as an absolute line height over this run
        // only.
        if (a.paragraph && a.paragraph->minimumLineHeight > 0)
            insert(list, pango_attr_line_height_new_absolute(int(std::lround(a.paragraph->minimumLineHeight * PANGO_SCALE))), s, e);
    }
    return list;
}

// Left, Natural and Justified all map to left; justification is switched on separately in run.
PangoAlignment pangoAlignment(TextAlignment a) {
    switch (a) {
    case TextAlignment::Center: return PANGO_ALIGN_CENTER;
    case TextAlignment::Right: return PANGO_ALIGN_RIGHT;
    default: return PANGO_ALIGN_LEFT;
    }
}

PangoEllipsizeMode ellipsis(LineBreakMode m) {
    switch (m) {
    case LineBreakMode::TruncateHead: return PANGO_ELLIPSIZE_START;
    case LineBreakMode::TruncateMiddle: return PANGO_ELLIPSIZE_MIDDLE;
    case LineBreakMode::TruncateTail: return PANGO_ELLIPSIZE_END;
    default: return PANGO_ELLIPSIZE_NONE;
    }
}

struct LineBox {
    PangoRectangle logical;
    int baseline;
};

// The do-while pushes the iterator's first line before it tests for more, so the vector is never
// empty; run relies on this when it reads lines[0] and lines[shown - 1].
std::vector<LineBox> lineBoxes(PangoLayout* layout) {
    std::vector<LineBox> lines;
    PangoLayoutIter* it = pango_layout_get_iter(layout);
    do {
        LineBox box;
        pango_layout_iter_get_line_extents(it, nullptr, &box.logical);
        box.baseline = pango_layout_iter_get_baseline(it);
        lines.push_back(box);
    } while (pango_layout_iter_next_line(it));
    pango_layout_iter_free(it);
    return lines;
}

// Created once, on the first call, and never freed; it is used only while run holds the FontSet
// lock.
PangoContext* measureContext() {
    static PangoContext* context = FontSet::newContext();
    return context;
}

} // namespace

TextMetrics TextRenderer::run(const AttributedString& text, const TextOptions& options, cairo_t* cr, Point origin) {
    TextMetrics metrics;
    // Empty text returns zero metrics and draws nothing, without taking the lock.
    if (text.empty()) return metrics;
    // The lock stays held through measuring and drawing, because the context and fonts are shared.
    std::lock_guard lock(FontSet::mutex());
    PangoLayout* layout = pango_layout_new(measureContext());
    PangoFontDescription* desc = FontSet::describe(options.font);
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);
    std::string valid = validText(text.string());
    // The layout gets the repaired copy, so the attribute byte offsets computed from it line up.
    pango_layout_set_text(layout, valid.c_str(), int(valid.size()));
    PangoAttrList* attrs = attributesOf(text, valid);
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);

    TextAlignment alignment = options.alignment;
    // Only the first run that carries a paragraph style sets spacing, alignment and indent for the
    // whole layout.
    for (auto& run : text.runs()) {
        if (!run.attributes.paragraph) continue;
        const ParagraphStyle& p = *run.attributes.paragraph;
        if (p.lineSpacing > 0) pango_layout_set_spacing(layout, int(std::lround(p.lineSpacing * PANGO_SCALE)));
        if (p.alignment != TextAlignment::Natural) alignment = p.alignment;
        if (p.firstLineHeadIndent != 0) pango_layout_set_indent(layout, int(std::lround(p.firstLineHeadIndent * PANGO_SCALE)));
        break;
    }
    // When the width is unbounded, Pango does not wrap and alignment and justification are not
    // set, so every paragraph stays on one line.
    bool bounded = limited(options.width);
    if (bounded) {
        pango_layout_set_width(layout, int(std::lround(options.width * PANGO_SCALE)));
        // CharWrap may break anywhere; every other mode breaks at words and falls back to
        // characters for a word longer than the width.
        pango_layout_set_wrap(layout, options.lineBreak == LineBreakMode::CharWrap ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
        pango_layout_set_alignment(layout, pangoAlignment(alignment));
        pango_layout_set_justify(layout, alignment == TextAlignment::Justified);
    }

    std::vector<LineBox> lines = lineBoxes(layout);
    size_t shown = lines.size();
    if (options.maxLines > 0) shown = std::min(shown, size_t(options.maxLines));
    bool cut = false;
    // Counts the leading lines whose bottom lies within the height, rounded up to Pango units,
    // e.g. height 40 with 20-point lines keeps 2. At least one line is kept even when the first
    // one overflows, and `cut` records the overflow.
    if (limited(options.height)) {
        size_t fit = 0;
        while (fit < shown && lines[fit].logical.y + lines[fit].logical.height <= int(std::ceil(options.height * PANGO_SCALE)))
            ++fit;
        cut = fit < shown;
        shown = std::max<size_t>(1, fit);
    }
    if (shown < lines.size()) {
        metrics.truncated = true;
        PangoEllipsizeMode mode = ellipsis(options.lineBreak);
        // Without an ellipsizing mode or a bounded width, the extra lines are only left out of the
        // metrics and the drawing.
        if (mode != PANGO_ELLIPSIZE_NONE && bounded) {
            // A height that holds the shown lines but not the next one: Pango
            // then ellipsizes the last shown line, across paragraphs too.
            const PangoRectangle& last = lines[shown - 1].logical;
            // E.g. shown lines at y 0 and 20, each 20 high, with a 20-high next line: the height
            // becomes 40 + 10 = 50, in Pango units.
            pango_layout_set_height(layout, last.y + last.height + lines[shown].logical.height / 2);
            pango_layout_set_ellipsize(layout, mode);
            lines = lineBoxes(layout);
            // The lines are laid out again after ellipsizing, and there may now be fewer of them.
            shown = std::min(shown, lines.size());
        }
    }

    int width = 0;
    // The width is that of the widest shown line; the height runs down to the bottom of the last
    // shown line.
    for (size_t i = 0; i < shown; ++i) width = std::max(width, lines[i].logical.width);
    const PangoRectangle& last = lines[shown - 1].logical;
    metrics.size = {double(width) / PANGO_SCALE, double(last.y + last.height) / PANGO_SCALE};
    metrics.lineCount = int(shown);
    metrics.firstBaseline = double(lines[0].baseline) / PANGO_SCALE;

    if (cr) {
        double dy = 0;
        // Centring applies only when nothing was cut and the height is bounded; an offset that
        // would be negative is clamped to 0.
        if (options.centreVertically && !cut && limited(options.height))
            dy = std::max(0.0, (options.height - metrics.size.height) / 2);
        cairo_save(cr);
        cairo_translate(cr, origin.x, origin.y + dy);
        const Color& c = options.color;
        // This is the default colour; runs with their own colour override it through their
        // attributes.
        cairo_set_source_rgba(cr, c.red(), c.green(), c.blue(), c.alpha());
        PangoLayoutIter* it = pango_layout_get_iter(layout);
        size_t index = 0;
        do {
            PangoRectangle logical;
            pango_layout_iter_get_line_extents(it, nullptr, &logical);
            int baseline = pango_layout_iter_get_baseline(it);
            // pango_cairo_show_layout_line draws from the baseline at its left edge, so the pen
            // goes to each line's x offset and baseline.
            cairo_move_to(cr, double(logical.x) / PANGO_SCALE, double(baseline) / PANGO_SCALE);
            pango_cairo_show_layout_line(cr, pango_layout_iter_get_line_readonly(it));
        } while (++index < shown && pango_layout_iter_next_line(it));
        pango_layout_iter_free(it);
        cairo_restore(cr);
    }
    g_object_unref(layout);
    return metrics;
}

TextMetrics layoutText(const AttributedString& text, const TextOptions& options) {
    return TextRenderer::run(text, options);
}

TextMetrics layoutText(const std::string& text, const TextOptions& options) {
    return TextRenderer::run(AttributedString(text), options);
}

// Height, alignment and colour keep their TextOptions defaults.
Size measureText(const std::string& text, const Font& font, double width, int maxLines, LineBreakMode lineBreak) {
    TextOptions options;
    options.font = font;
    options.width = width;
    options.maxLines = maxLines;
    options.lineBreak = lineBreak;
    return TextRenderer::run(AttributedString(text), options).size;
}

Size measureText(const AttributedString& text, const TextOptions& options) { return TextRenderer::run(text, options).size; }

// The result is discarded; only the loading it causes matters.
void loadTextStack() {
    // A digit and a Han character: both scripts' shapers and faces.
    measureText("0首", Font::systemFont(15));
}

} // namespace gfx
