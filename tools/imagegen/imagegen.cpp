// Draws the client's named pictures into resources/images as name@2x.png (and
// @3x for a few), the pictures the stand-in serves and the phone library's
// sample photo. Pictograms come from the Material Icons font (Apache-2.0,
// Debian's fonts-material-design-icons-iconfont); texts are set in the
// client's own font. Run tools/imagegen/run.sh.
#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <jpeglib.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

// Code points of the pictograms used, by their names in the icon set.
namespace icon {
constexpr unsigned home = 0xe88a, savings = 0xe2eb, smartToy = 0xf06c, insights = 0xf092, person = 0xe7fd,
                   search = 0xe8b6, qrScanner = 0xf206, mailOutline = 0xe0e1, share = 0xe80d, backIos = 0xe5e0,
                   close = 0xe5cd, highlightOff = 0xe888, cancel = 0xe5c9, visibility = 0xe8f4,
                   visibilityOff = 0xe8f5, chevronRight = 0xe5cc, expandMore = 0xe5cf, expandLess = 0xe5ce,
                   dropDown = 0xe5c5, settings = 0xe8b8, phone = 0xe0cd, email = 0xe0be, chat = 0xe0b7,
                   forum = 0xe0bf, publicGlobe = 0xe80b, headset = 0xe311, moreHoriz = 0xe5d3, addCircle = 0xe147,
                   error = 0xe000, bank = 0xe84f, checkBox = 0xe834, checkCircle = 0xe86c, wifiOff = 0xe648,
                   inbox = 0xe156, searchOff = 0xea76, eventAvailable = 0xe614, showChart = 0xe6e1,
                   school = 0xe80c, verifiedUser = 0xe8e8, dateRange = 0xe916, phoneIphone = 0xe325, sms = 0xe625,
                   waves = 0xe176, wallet = 0xe850, redeem = 0xe8b1, bolt = 0xea0b, eco = 0xea35,
                   accountCircle = 0xe853;
}  // namespace icon

constexpr const char* kTextFont = "WenQuanYi Micro Hei";
constexpr const char* kDefaultIconFont =
    "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";

// The client's colours.
constexpr unsigned kRed = 0xF56B67, kOrange = 0xFC8F6A, kNavy = 0x37434F, kSlate = 0x64738E, kBlue = 0x1D9BE7,
                   kSky = 0x27A5E6, kYellow = 0xFFC21C, kGrey = 0xA5A5A5, kTabGrey = 0x929292, kLine = 0x1889CD;

cairo_font_face_t* gIconFace = nullptr;
FT_Face gFtFace = nullptr;
bool gMissingGlyph = false;

void rgb(cairo_t* cr, unsigned c, double a = 1) {
    cairo_set_source_rgba(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0, a);
}

void stop(cairo_pattern_t* p, double at, unsigned c, double a = 1) {
    cairo_pattern_add_color_stop_rgba(p, at, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0,
                                      (c & 0xFF) / 255.0, a);
}

// Fills the current path (or the whole clip) with a linear gradient from a to b.
void gradient(cairo_t* cr, double x0, double y0, double x1, double y1, unsigned a, unsigned b, bool paint = false) {
    cairo_pattern_t* g = cairo_pattern_create_linear(x0, y0, x1, y1);
    stop(g, 0, a);
    stop(g, 1, b);
    cairo_set_source(cr, g);
    if (paint) cairo_paint(cr);
    else cairo_fill(cr);
    cairo_pattern_destroy(g);
}

void roundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    r = std::min(r, std::min(w, h) / 2);
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 1.5 * M_PI);
    cairo_close_path(cr);
}

void disc(cairo_t* cr, double cx, double cy, double r, unsigned c, double a = 1) {
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    rgb(cr, c, a);
    cairo_fill(cr);
}

// --- pictograms

cairo_glyph_t glyphAt(unsigned cp) {
    cairo_glyph_t g{FT_Get_Char_Index(gFtFace, cp), 0, 0};
    if (g.index == 0) {
        std::fprintf(stderr, "the icon font has no pictogram U+%04X\n", cp);
        gMissingGlyph = true;
    }
    return g;
}

// The pictogram at an em size of `size`, its ink centred on (cx, cy).
void glyph(cairo_t* cr, unsigned cp, double cx, double cy, double size, unsigned color, double alpha = 1) {
    cairo_glyph_t g = glyphAt(cp);
    cairo_set_font_face(cr, gIconFace);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_glyph_extents(cr, &g, 1, &e);
    g.x = cx - e.width / 2 - e.x_bearing;
    g.y = cy - e.height / 2 - e.y_bearing;
    rgb(cr, color, alpha);
    cairo_show_glyphs(cr, &g, 1);
}

// The pictogram's ink scaled to fill a w × h box less a margin.
void glyphFit(cairo_t* cr, unsigned cp, double w, double h, double margin, unsigned color) {
    cairo_glyph_t g = glyphAt(cp);
    cairo_set_font_face(cr, gIconFace);
    cairo_set_font_size(cr, 100);
    cairo_text_extents_t e;
    cairo_glyph_extents(cr, &g, 1, &e);
    const double size = 100 * std::min((w - 2 * margin) / e.width, (h - 2 * margin) / e.height);
    glyph(cr, cp, w / 2, h / 2, size, color);
}

// --- text

enum class Align { Left, Centre, Right };

// Sets `s` with its top at y; x is its left edge, centre or right edge. Returns its width.
double text(cairo_t* cr, const std::string& s, double px, bool bold, unsigned color, double x, double y,
            Align align = Align::Left, double alpha = 1) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string(kTextFont);
    pango_font_description_set_absolute_size(font, px * PANGO_SCALE);
    pango_font_description_set_weight(font, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_layout_set_font_description(layout, font);
    pango_layout_set_text(layout, s.c_str(), -1);
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout, &w, &h);
    double left = align == Align::Left ? x : align == Align::Centre ? x - w / 2.0 : x - w;
    cairo_move_to(cr, left, y);
    rgb(cr, color, alpha);
    pango_cairo_show_layout(cr, layout);
    pango_font_description_free(font);
    g_object_unref(layout);
    return w;
}

// A rounded button: filled, with a centred title.
void pill(cairo_t* cr, double x, double y, double w, double h, unsigned fill, const std::string& title,
          unsigned titleColor, double px) {
    roundRect(cr, x, y, w, h, h / 2);
    rgb(cr, fill);
    cairo_fill(cr);
    text(cr, title, px, true, titleColor, x + w / 2, y + (h - px * 1.25) / 2, Align::Centre);
}

// A few soft circles that keep a coloured field from looking flat.
void bubbles(cairo_t* cr, double w, double h) {
    disc(cr, w * 0.92, h * 0.08, h * 0.55, 0xFFFFFF, 0.08);
    disc(cr, w * 0.70, h * 1.02, h * 0.38, 0xFFFFFF, 0.07);
    disc(cr, w * 0.05, h * 0.95, h * 0.22, 0xFFFFFF, 0.06);
}

// A pictogram on a light disc with two faint rings round it.
void emblem(cairo_t* cr, double cx, double cy, double r, unsigned cp, unsigned color) {
    disc(cr, cx, cy, r * 1.55, 0xFFFFFF, 0.08);
    disc(cr, cx, cy, r * 1.25, 0xFFFFFF, 0.14);
    disc(cr, cx, cy, r, 0xFFFFFF, 0.95);
    glyph(cr, cp, cx, cy, r * 1.25, color);
}

// --- the named pictures

enum class Shape { Glyph, GlyphFit, Badge, Circle, Dot, PadNode, PadNodeOn, Wave, Avatar,
                   Orbit, DashRing, MarkRing, Core, Band, Button, Painted };

struct Spec;
using Painter = void (*)(cairo_t*, const Spec&);

struct Spec {
    const char* name;
    double w, h;  // points
    Shape shape;
    unsigned color;  // 0xRRGGBB
    unsigned glyph = 0;  // pictogram
    unsigned color2 = 0;  // second gradient colour of a badge (default: a lighter one)
    const char* label = nullptr;
    Painter paint = nullptr;
};

unsigned mix(unsigned a, unsigned b, double t) {
    auto ch = [&](int s) {
        return unsigned(std::lround(((a >> s) & 0xFF) * (1 - t) + ((b >> s) & 0xFF) * t)) << s;
    };
    return ch(16) | ch(8) | ch(0);
}

// A coloured disc with a white pictogram, lit from its top left.
void badge(cairo_t* cr, const Spec& s) {
    const double side = std::min(s.w, s.h);
    cairo_arc(cr, s.w / 2, s.h / 2, side / 2 - 0.25, 0, 2 * M_PI);
    gradient(cr, 0, 0, s.w, s.h, s.color2 ? s.color2 : mix(s.color, 0xFFFFFF, 0.25), s.color);
    glyph(cr, s.glyph, s.w / 2, s.h / 2, side * 0.6, 0xFFFFFF);
}

// Pictures that show when a list is empty or the network fails: a grey
// pictogram on a soft disc, with two small dots in the client's colours.
void emptyState(cairo_t* cr, const Spec& s) {
    const double r = std::min(s.w, s.h) * 0.42;
    const double cx = s.w / 2, cy = s.h / 2;
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    gradient(cr, 0, cy - r, 0, cy + r, 0xF2F4F7, 0xDDE2E9);
    glyph(cr, s.glyph, cx, cy, r * 1.1, 0x9AA5B3);
    disc(cr, cx + r * 1.05, cy - r * 0.7, std::max(2.0, r * 0.09), kRed, 0.6);
    disc(cr, cx - r * 1.1, cy + r * 0.55, std::max(1.5, r * 0.06), kBlue, 0.5);
}

void appMark(cairo_t* cr, double x, double y, double side) {
    roundRect(cr, x, y, side, side, side * 0.24);
    gradient(cr, x, y, x + side, y + side, kOrange, kRed);
    text(cr, "禾", side * 0.6, true, 0xFFFFFF, x + side / 2, y + side * 0.12, Align::Centre);
}

void paintLogo(cairo_t* cr, const Spec& s) { appMark(cr, 0.5, 0.5, s.w - 1); }

void paintHead(cairo_t* cr, const Spec& s) {
    cairo_arc(cr, s.w / 2, s.h / 2, s.w / 2 - 0.5, 0, 2 * M_PI);
    gradient(cr, 0, 0, 0, s.h, 0xE6EAF0, 0xCBD2DC);
    cairo_arc(cr, s.w / 2, s.h / 2, s.w / 2 - 0.5, 0, 2 * M_PI);
    cairo_clip(cr);
    glyph(cr, icon::person, s.w / 2, s.h * 0.62, s.w * 0.95, 0xFFFFFF);
    cairo_reset_clip(cr);
}

// A carousel banner: a gradient, a product name and its line, the product's
// pictogram on the right. The home page lays its search bar over the top
// third, so the words keep below it.
struct BannerText {
    const char* title;
    const char* line;
    const char* action;  // a button, or none
    unsigned from, to, cp;
};

void banner(cairo_t* cr, double w, double h, const BannerText& b) {
    gradient(cr, 0, 0, w, h, b.from, b.to, true);
    bubbles(cr, w, h);
    emblem(cr, w * 0.83, h * 0.6, h * 0.16, b.cp, b.to);
    const double x = w * 0.07;
    text(cr, b.title, h * 0.125, true, 0xFFFFFF, x, h * 0.37);
    text(cr, b.line, h * 0.075, false, 0xFFFFFF, x, h * 0.55, Align::Left, 0.9);
    if (b.action) pill(cr, x, h * 0.7, h * 0.42, h * 0.14, 0xFFFFFF, b.action, b.to, h * 0.065);
}

const BannerText kBanner01{"禾澜通 · 稳健理财", "恒岚计  周汐计  基金  智能投顾", "立即查看", kOrange, kRed, icon::eco};
const BannerText kBanner02{"智能投顾", "按您的风险偏好，一键配置组合", "了解更多", 0x3E6FB0, 0x1E3A66, icon::insights};
const BannerText kBanner1{"恒岚计 · 新手专享", "约定年化 8%+2%，30天一期", "立即查看", kOrange, kRed, icon::redeem};
const BannerText kBanner2{"周汐计 · 七日盈", "七天一期，到期自动回款", nullptr, 0x4FB3F0, 0x1A73C8, icon::waves};

void paintBanner01(cairo_t* cr, const Spec& s) { banner(cr, s.w, s.h, kBanner01); }
void paintBanner02(cairo_t* cr, const Spec& s) { banner(cr, s.w, s.h, kBanner02); }
void paintBanner1(cairo_t* cr, const Spec& s) { banner(cr, s.w, s.h, kBanner1); }
void paintBanner2(cairo_t* cr, const Spec& s) { banner(cr, s.w, s.h, kBanner2); }

// A guide page of a first start: a large emblem, a title and its line; the
// last page shows the way in (a tap on the page ends the guide).
struct PageText {
    const char* title;
    const char* line;
    unsigned from, to, cp;
    bool last;
};

void page(cairo_t* cr, const Spec& s, const PageText& p) {
    gradient(cr, 0, 0, s.w * 0.3, s.h, p.from, p.to, true);
    disc(cr, s.w * 0.1, s.h * 0.08, 90, 0xFFFFFF, 0.07);
    disc(cr, s.w * 0.95, s.h * 0.62, 120, 0xFFFFFF, 0.06);
    for (int i = 0; i < 14; ++i) {  // a scatter of small dots
        const double x = std::fmod(i * 97.0 + 31, s.w), y = std::fmod(i * 151.0 + 57, s.h * 0.55);
        disc(cr, x, y, 1.5 + (i % 3), 0xFFFFFF, 0.25);
    }
    emblem(cr, s.w / 2, s.h * 0.36, 78, p.cp, p.to);
    text(cr, p.title, 30, true, 0xFFFFFF, s.w / 2, s.h * 0.6, Align::Centre);
    text(cr, p.line, 17, false, 0xFFFFFF, s.w / 2, s.h * 0.6 + 48, Align::Centre, 0.9);
    if (p.last) pill(cr, (s.w - 165) / 2, s.h * 0.6 + 100, 165, 41, 0xFFFFFF, "立即体验", p.to, 17);
}

void paintGuide1(cairo_t* cr, const Spec& s) {
    page(cr, s, {"禾澜通", "稳健理财，从这里开始", kOrange, kRed, icon::eco, false});
}
void paintGuide2(cairo_t* cr, const Spec& s) {
    page(cr, s, {"恒岚计", "期限清晰，收益稳健", 0x4FB3F0, 0x1A73C8, icon::dateRange, false});
}
void paintGuide3(cairo_t* cr, const Spec& s) {
    page(cr, s, {"精选基金", "千余只基金，一站比较", 0xFFC94D, 0xF59B23, icon::showChart, false});
}
void paintGuide4(cairo_t* cr, const Spec& s) {
    page(cr, s, {"智能投顾", "按您的风险偏好配置组合", 0x4C6A92, 0x1E2B3D, icon::insights, true});
}

// The carousel's picture while a banner loads. The carousel scales it to
// 375 × 194, so it is drawn in that frame and then stretched to its own height.
void paintAdLoading(cairo_t* cr, const Spec& s) {
    const double h = 194, scale = 2;
    cairo_surface_t* frame = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(s.w * scale), int(h * scale));
    cairo_t* fc = cairo_create(frame);
    cairo_scale(fc, scale, scale);
    gradient(fc, 0, 0, s.w, h, 0xF7F8FA, 0xE9EDF2, true);
    disc(fc, s.w * 0.9, h * 0.1, 90, 0xFFFFFF, 0.6);
    appMark(fc, s.w / 2 - 22, h * 0.22, 44);
    text(fc, "禾澜通", 15, true, kSlate, s.w / 2, h * 0.22 + 52, Align::Centre);
    text(fc, "精彩内容加载中", 11, false, kGrey, s.w / 2, h * 0.22 + 76, Align::Centre);
    cairo_destroy(fc);
    cairo_scale(cr, 1 / scale, s.h / h / scale);
    cairo_set_source_surface(cr, frame, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    cairo_paint(cr);
    cairo_surface_destroy(frame);
}

// The launch advert: the new-user offer over the whole screen, the app's
// name on a white foot.
void paintLaunch(cairo_t* cr, const Spec& s) {
    const double foot = 110;
    gradient(cr, 0, 0, s.w * 0.4, s.h - foot, kOrange, kRed, true);
    disc(cr, s.w * 0.9, 80, 130, 0xFFFFFF, 0.08);
    disc(cr, s.w * 0.05, s.h * 0.55, 90, 0xFFFFFF, 0.06);
    text(cr, "新手专享", 20, false, 0xFFFFFF, s.w / 2, 110, Align::Centre, 0.9);
    text(cr, "恒岚计", 44, true, 0xFFFFFF, s.w / 2, 142, Align::Centre);
    emblem(cr, s.w / 2, 330, 70, icon::redeem, kRed);
    text(cr, "8%+2%", 52, true, 0xFFFFFF, s.w / 2, 440, Align::Centre);
    text(cr, "约定年化利率  ·  30天一期", 15, false, 0xFFFFFF, s.w / 2, 512, Align::Centre, 0.9);
    cairo_rectangle(cr, 0, s.h - foot, s.w, foot);
    rgb(cr, 0xFFFFFF);
    cairo_fill(cr);
    appMark(cr, s.w / 2 - 92, s.h - foot / 2 - 24, 48);
    text(cr, "禾澜通", 22, true, kNavy, s.w / 2 - 32, s.h - foot / 2 - 26);
    text(cr, "稳健理财好帮手", 13, false, kSlate, s.w / 2 - 32, s.h - foot / 2 + 4);
}

// A pop-over advert: a card with a coloured top, its offer and a button.
struct CardText {
    const char* title;
    const char* line;
    const char* detail;
    const char* action;
    unsigned from, to, cp;
};

void card(cairo_t* cr, const Spec& s, const CardText& c) {
    roundRect(cr, 0, 0, s.w, s.h, 18);
    rgb(cr, 0xFFFFFF);
    cairo_fill_preserve(cr);
    cairo_clip(cr);
    const double top = s.h * 0.56;
    cairo_rectangle(cr, 0, 0, s.w, top);
    gradient(cr, 0, 0, s.w, top, c.from, c.to);
    bubbles(cr, s.w, top);
    emblem(cr, s.w / 2, top * 0.42, 44, c.cp, c.to);
    text(cr, c.title, 26, true, 0xFFFFFF, s.w / 2, top * 0.42 + 70, Align::Centre);
    text(cr, c.line, 18, true, kNavy, s.w / 2, top + 24, Align::Centre);
    text(cr, c.detail, 13, false, kSlate, s.w / 2, top + 56, Align::Centre);
    pill(cr, s.w / 2 - 85, s.h - 70, 170, 42, c.to, c.action, 0xFFFFFF, 16);
    cairo_reset_clip(cr);
}

void paintPopoverNew(cairo_t* cr, const Spec& s) {
    card(cr, s, {"新人礼包", "恒岚计 · 新手专享", "约定年化 8%+2%，30天一期", "立即领取", kOrange, kRed, icon::redeem});
}
void paintPopoverOld(cairo_t* cr, const Spec& s) {
    card(cr, s, {"周汐计上新", "周汐计 · 七日盈", "七天一期，到期自动回款", "去看看", 0x4FB3F0, 0x1A73C8,
                 icon::waves});
}

// The advert under the mine page's entries.
void paintMineAdvert(cairo_t* cr, const Spec& s) {
    gradient(cr, 0, 0, s.w, 0, 0xFFF3EE, 0xFFE1D6, true);
    disc(cr, s.w * 0.95, 0, 50, 0xFFFFFF, 0.5);
    cairo_arc(cr, 44, s.h / 2, 24, 0, 2 * M_PI);
    gradient(cr, 20, 0, 68, 0, kOrange, kRed);
    glyph(cr, icon::wallet, 44, s.h / 2, 28, 0xFFFFFF);
    text(cr, "沐泉匣", 18, true, kNavy, 82, 16);
    text(cr, "零钱理财，随存随取", 13, false, kSlate, 82, 44);
    pill(cr, s.w - 92, s.h / 2 - 15, 78, 30, kRed, "去看看", 0xFFFFFF, 13);
}

// Beside "T+0优选基金" on the home page.
void paintT0(cairo_t* cr, const Spec& s) {
    roundRect(cr, 0.5, 0.5, s.w - 1, s.h - 1, 10);
    gradient(cr, 0, 0, s.w, s.h, 0xFFD45C, 0xFFA41C);
    disc(cr, s.w * 0.82, s.h * 0.5, 30, 0xFFFFFF, 0.2);
    glyph(cr, icon::bolt, s.w * 0.82, s.h * 0.5, 40, 0xFFFFFF);
    text(cr, "T+0", 28, true, 0xFFFFFF, 14, 12);
    text(cr, "当日赎回到账", 12, false, 0xFFFFFF, 14, 50, Align::Left, 0.95);
}

// The robo-advisor page's background: a deep blue sky with faint stars.
void paintRoboBg(cairo_t* cr, const Spec& s) {
    gradient(cr, 0, 0, 0, s.h, 0x1A4A7A, 0x0B2442, true);
    rgb(cr, 0x6AE0FE, 0.06);
    cairo_set_line_width(cr, 1);
    for (double r = 60; r < 520; r += 70) {
        cairo_arc(cr, s.w / 2, s.h * 0.42, r, 0, 2 * M_PI);
        cairo_stroke(cr);
    }
    unsigned seed = 7;
    for (int i = 0; i < 60; ++i) {
        seed = seed * 1103515245u + 12345u;
        const double x = (seed >> 8) % 375, y = (seed >> 4) % 667, a = 0.1 + (seed % 5) * 0.07;
        disc(cr, x, y, 0.6 + (seed % 3) * 0.4, 0xFFFFFF, a);
    }
}

// The robo-advisor tab while the offering is closed: the rings standing still.
void paintRoboClosed(cairo_t* cr, const Spec& s) {
    gradient(cr, 0, 0, 0, s.h, 0xF5F6F8, 0xDFE3E9, true);
    const double cx = s.w / 2, cy = s.h * 0.38;
    rgb(cr, 0xB9C1CC, 0.8);
    cairo_set_line_width(cr, 2);
    for (double r : {120.0, 86.0}) {
        cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
        cairo_stroke(cr);
    }
    disc(cr, cx, cy, 56, 0xFFFFFF);
    glyph(cr, icon::smartToy, cx, cy, 64, 0xB9C1CC);
    text(cr, "智能投顾", 24, true, kSlate, cx, s.h * 0.66, Align::Centre);
    text(cr, "服务升级中，敬请期待", 15, false, kGrey, cx, s.h * 0.66 + 40, Align::Centre);
}

// Coach marks, white on the dimmed screen.
void paintShadeEntry(cairo_t* cr, const Spec& s) {  // round the robo-advisor entry
    rgb(cr, 0xFFFFFF);
    cairo_set_line_width(cr, 2);
    const double dash[] = {6, 4};
    cairo_set_dash(cr, dash, 2, 0);
    cairo_save(cr);
    cairo_translate(cr, s.w / 2, s.h / 2);
    cairo_scale(cr, s.w / 2 - 2, s.h / 2 - 2);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
}

// A leader line, stretched between its 40-point caps: a dot at each end.
void paintShadeLine(cairo_t* cr, const Spec& s) {
    rgb(cr, 0xFFFFFF);
    cairo_set_line_width(cr, 2);
    cairo_move_to(cr, s.w / 2, 4);
    cairo_line_to(cr, s.w / 2, s.h - 4);
    cairo_stroke(cr);
    disc(cr, s.w / 2, 4, 3.5, 0xFFFFFF);
    disc(cr, s.w / 2, s.h - 4, 3.5, 0xFFFFFF);
}

void paintShadeNote(cairo_t* cr, const Spec& s) {
    roundRect(cr, 1, 1, s.w - 2, s.h - 2, (s.h - 2) / 2);
    rgb(cr, 0xFFFFFF);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    text(cr, "智能投顾，省心配置", 15, true, 0xFFFFFF, s.w / 2, s.h / 2 - 10, Align::Centre);
}

void paintShadeMine(cairo_t* cr, const Spec& s) {
    rgb(cr, 0xFFFFFF);
    cairo_set_line_width(cr, 2);
    const double dash[] = {6, 4};
    cairo_set_dash(cr, dash, 2, 0);
    roundRect(cr, 2, 2, s.w - 4, 96, 12);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
    cairo_move_to(cr, s.w / 2, 104);
    cairo_line_to(cr, s.w / 2, 134);
    cairo_stroke(cr);
    disc(cr, s.w / 2, 134, 3.5, 0xFFFFFF);
    text(cr, "您的零钱与理财都在这里", 17, true, 0xFFFFFF, s.w / 2, 146, Align::Centre);
    text(cr, "轻触任意位置关闭", 12, false, 0xFFFFFF, s.w / 2, 174, Align::Centre, 0.75);
}

// A bank's logo: its colour, the bank pictogram and its short name.
void bankLogo(cairo_t* cr, const Spec& s) {
    cairo_arc(cr, s.w / 2, s.h / 2, s.w / 2 - 0.25, 0, 2 * M_PI);
    gradient(cr, 0, 0, s.w, s.h, s.color, s.color2);
    glyph(cr, icon::bank, s.w / 2, s.h * 0.34, s.w * 0.42, 0xFFFFFF);
    text(cr, s.label, s.w * 0.27, true, 0xFFFFFF, s.w / 2, s.h * 0.5, Align::Centre);
}

const std::vector<Spec> kImages = {
    // bars and navigation
    {"back", 12, 20, Shape::GlyphFit, 0xFFFFFF, icon::backIos},
    {"closed", 18, 18, Shape::Glyph, 0xFFFFFF, icon::close},
    {"ad_close", 30, 30, Shape::Glyph, 0xFFFFFF, icon::highlightOff},
    {"shareicon", 20, 20, Shape::Glyph, 0xFFFFFF, icon::share},
    {"find", 20, 20, Shape::Glyph, 0xFFFFFF, icon::search},
    {"scan", 20, 20, Shape::Glyph, 0xFFFFFF, icon::qrScanner},
    {"message", 20, 20, Shape::Glyph, 0xFFFFFF, icon::mailOutline},
    {"logo", 60, 60, Shape::Painted, kRed, 0, 0, nullptr, paintLogo},
    {"head", 60, 60, Shape::Painted, kGrey, 0, 0, nullptr, paintHead},
    {"plaint", 16, 16, Shape::Glyph, kRed, icon::error},
    {"jiantou", 8, 12, Shape::GlyphFit, kGrey, icon::chevronRight},
    {"jiantou-right", 8, 12, Shape::GlyphFit, kGrey, icon::chevronRight},
    // the mine header's arrow, on its red band
    {"jiantou_down", 16, 9, Shape::GlyphFit, 0xFFFFFF, icon::expandMore},
    {"jiantou_up", 16, 9, Shape::GlyphFit, 0xFFFFFF, icon::expandLess},
    {"v3_portfolio_dropdown_triangle", 9, 5, Shape::GlyphFit, kNavy, icon::dropDown},
    {"eye-open", 20, 14, Shape::GlyphFit, kGrey, icon::visibility},
    {"eye-close", 20, 14, Shape::GlyphFit, kGrey, icon::visibilityOff},
    // the clear button of a text field on a white row ("closed" is white, for the bars)
    {"text_clear", 16, 16, Shape::Glyph, 0xC4C9D0, icon::cancel},
    {"openAccountXuanKuang", 16, 16, Shape::Glyph, kNavy, icon::checkBox},
    {"defaultBank", 30, 30, Shape::Badge, kBlue, icon::bank},
    // bank cards: the closed-channel notice, the add row, the failure page
    {"bankcard_notice", 12, 12, Shape::Glyph, 0xFFFFFF, icon::error},
    {"bankcard_add", 20, 20, Shape::Glyph, kRed, icon::addCircle},
    {"bankcard_fail", 60, 60, Shape::Glyph, kRed, icon::error},
    // tab bar: grey as the titles, the selected ones in the selected title's colour
    {"dh_home", 24, 24, Shape::Glyph, kTabGrey, icon::home},
    {"dh_home_select", 24, 24, Shape::Glyph, kSlate, icon::home},
    {"dh_mmm", 24, 24, Shape::Glyph, kTabGrey, icon::savings},
    {"dh_mmm_selected", 24, 24, Shape::Glyph, kSlate, icon::savings},
    {"dh_intelligency", 24, 24, Shape::Glyph, kTabGrey, icon::insights},
    {"dh_intelligency_select", 24, 24, Shape::Glyph, kSlate, icon::insights},
    {"dh_my", 24, 24, Shape::Glyph, kTabGrey, icon::person},
    {"dh_my_select", 24, 24, Shape::Glyph, kSlate, icon::person},
    // loading states and empty lists
    {"NetworkError", 117, 90, Shape::Painted, kGrey, icon::wifiOff, 0, nullptr, emptyState},
    {"HaveNoneData", 68, 81, Shape::Painted, kGrey, icon::inbox, 0, nullptr, emptyState},
    {"fundSearchNoData", 93, 89, Shape::Painted, kGrey, icon::searchOff, 0, nullptr, emptyState},
    // adverts, guides, coach marks
    {"AdLoadingImage", 375, 667, Shape::Painted, 0, 0, 0, nullptr, paintAdLoading},
    {"guide_1", 375, 667, Shape::Painted, 0, 0, 0, nullptr, paintGuide1},
    {"guide_2", 375, 667, Shape::Painted, 0, 0, 0, nullptr, paintGuide2},
    {"guide_3", 375, 667, Shape::Painted, 0, 0, 0, nullptr, paintGuide3},
    {"guide_4", 375, 667, Shape::Painted, 0, 0, 0, nullptr, paintGuide4},
    {"banner_01", 375, 194, Shape::Painted, 0, 0, 0, nullptr, paintBanner01},
    {"banner_02", 375, 194, Shape::Painted, 0, 0, 0, nullptr, paintBanner02},
    {"HomeShadeIcon1", 120, 103, Shape::Painted, 0, 0, 0, nullptr, paintShadeEntry},
    {"HomeShadeIcon2", 11, 81, Shape::Painted, 0, 0, 0, nullptr, paintShadeLine},
    {"HomeShadeIcon3", 177, 41, Shape::Painted, 0, 0, 0, nullptr, paintShadeNote},
    {"HomeShadeIcon4", 11, 81, Shape::Painted, 0, 0, 0, nullptr, paintShadeLine},
    {"MineShadeIcon", 367, 210, Shape::Painted, 0, 0, 0, nullptr, paintShadeMine},
    // home entries and search bar
    {"henglanjifn", 40, 40, Shape::Badge, kRed, icon::dateRange, kOrange},
    {"jijinfn", 40, 40, Shape::Badge, kBlue, icon::showChart},
    {"zhinengfn", 40, 40, Shape::Badge, 0xF5A623, icon::insights, kYellow},
    {"searchiconfn", 16, 16, Shape::Glyph, 0xFFFFFF, icon::search},
    {"scanfn", 20, 20, Shape::Glyph, 0xFFFFFF, icon::qrScanner},
    {"messagefn", 20, 20, Shape::Glyph, 0xFFFFFF, icon::mailOutline},
    {"searchiconoverfn", 16, 16, Shape::Glyph, kNavy, icon::search},
    {"scanoverfn", 20, 20, Shape::Glyph, kNavy, icon::qrScanner},
    {"messageoverfn", 20, 20, Shape::Glyph, kNavy, icon::mailOutline},
    // home rows
    {"kestufn", 40, 40, Shape::Badge, kSky, icon::school},
    {"home_safe", 14, 14, Shape::Glyph, kSky, icon::verifiedUser},
    {"home_paymonth", 14, 14, Shape::Glyph, 0xFC6368, icon::eventAvailable},
    {"home_t0", 153, 80, Shape::Painted, 0, 0, 0, nullptr, paintT0},
    // robo-advisor guide: drawn at the sizes a 375 × 667 screen shows them;
    // the two turning rings carry marks so that their turn shows
    {"Roboadvisor_Bg", 375, 667, Shape::Painted, 0, 0, 0, nullptr, paintRoboBg},
    {"RoboAdvisor_Guide", 375, 618, Shape::Painted, 0, 0, 0, nullptr, paintRoboClosed},
    {"wenzibeijing", 269, 67, Shape::Band, 0x6AE0FE},
    {"button", 318, 76, Shape::Button, 0x1592C9, 0, 0x2BB5EE},
    {"button－over", 318, 76, Shape::Button, 0x0E6F9A, 0, 0x1592C9},
    {"zs", 12, 12, Shape::Dot, 0xFFFFFF},
    {"circle1", 339, 271, Shape::Orbit, 0x6AE0FE},
    {"circle2", 107, 107, Shape::DashRing, 0x6AE0FE},
    {"circle3", 67, 67, Shape::MarkRing, 0x00CBFE},
    {"circle4", 46, 46, Shape::Core, 0x6AE0FE},
    // the parents' forms: row icons, step marks, the account opened
    {"phone", 20, 20, Shape::Glyph, kYellow, icon::phoneIphone},
    {"name", 20, 20, Shape::Glyph, kYellow, icon::person},
    {"code", 20, 20, Shape::Glyph, kYellow, icon::sms},
    {"parent_step_1", 44, 44, Shape::Circle, kYellow, 0, 0, "1"},
    {"parent_step_2", 44, 44, Shape::Circle, kYellow, 0, 0, "2"},
    {"parent_step_3", 44, 44, Shape::Circle, kYellow, 0, 0, "3"},
    {"parent_open_success", 24, 24, Shape::Glyph, 0x27A500, icon::checkCircle},
    // gesture pad
    // (colours of the pad's line: 0x1889CD, error 0xF84A56)
    {"gesture_node_normal", 64, 64, Shape::PadNode, kGrey},
    {"gesture_node_highlighted", 64, 64, Shape::PadNodeOn, kLine},
    {"gesture_node_error", 64, 64, Shape::PadNodeOn, 0xF84A56},
    {"little_normal", 14, 14, Shape::PadNode, kGrey},
    {"little_high", 14, 14, Shape::Dot, kLine},
    {"little_hight_error", 14, 14, Shape::Dot, 0xF84A56},
    // mine page
    {"Mine_HeaderView_Bg", 375, 98, Shape::Wave, 0xFFFFFF},
    {"Mine_Avatar_Icon", 70, 70, Shape::Avatar, 0xFFFFFF},
    // the bar items, white on the dark bar
    {"Mine_Personal_Icon", 20, 20, Shape::Glyph, 0xFFFFFF, icon::accountCircle},
    {"Mine_MORE_Icon", 20, 20, Shape::Glyph, 0xFFFFFF, icon::moreHoriz},
    {"Mine_Setting_Icon", 20, 20, Shape::Glyph, 0xFFFFFF, icon::settings},
    {"Mine_CustomService_Icon", 15, 15, Shape::Glyph, kSlate, icon::headset},
    // the product entries' icons, centred in 50-point squares
    {"Mine_JJ_Icon", 32, 32, Shape::Badge, kBlue, icon::showChart},
    {"Mine_TPK_Icon", 32, 32, Shape::Badge, kRed, icon::dateRange, kOrange},
    {"Mine_SMV_Icon", 32, 32, Shape::Badge, 0xF5A623, icon::waves, kYellow},
    {"Mine_ZNDT_Icon", 32, 32, Shape::Badge, kNavy, icon::insights, kSlate},
    // contact rows: hotline, QQ, mail, WeChat, Weibo
    {"custom-service", 20, 18, Shape::Glyph, kLine, icon::phone},
    {"myqq", 20, 18, Shape::Glyph, kLine, icon::chat},
    {"mail", 20, 18, Shape::Glyph, kLine, icon::email},
    {"mywechat", 20, 18, Shape::Glyph, kLine, icon::forum},
    {"mysina", 20, 18, Shape::Glyph, kLine, icon::publicGlobe},
};

void draw(cairo_t* cr, const Spec& s) {
    const double side = std::min(s.w, s.h);
    switch (s.shape) {
    case Shape::Glyph: glyph(cr, s.glyph, s.w / 2, s.h / 2, side, s.color); break;
    case Shape::GlyphFit: glyphFit(cr, s.glyph, s.w, s.h, std::min(1.0, side / 10), s.color); break;
    case Shape::Badge: badge(cr, s); break;
    case Shape::Painted: s.paint(cr, s); break;
    case Shape::Circle:
        cairo_arc(cr, s.w / 2, s.h / 2, side / 2 - 0.5, 0, 2 * M_PI);
        gradient(cr, 0, 0, s.w, s.h, mix(s.color, 0xFFFFFF, 0.2), s.color);
        text(cr, s.label, side * 0.5, true, 0xFFFFFF, s.w / 2, s.h / 2 - side * 0.32, Align::Centre);
        break;
    case Shape::PadNode:
    case Shape::PadNodeOn: {
        // A hollow ring; selected, a light fill and a solid centre.
        const double width = std::max(1.0, side / 32);
        const double r = side / 2 - width / 2 - 0.5;
        if (s.shape == Shape::PadNodeOn) {
            disc(cr, s.w / 2, s.h / 2, r, s.color, 0.12);
            disc(cr, s.w / 2, s.h / 2, side * 0.16, s.color);
        }
        cairo_set_line_width(cr, s.shape == Shape::PadNodeOn ? width * 1.5 : width);
        cairo_arc(cr, s.w / 2, s.h / 2, r, 0, 2 * M_PI);
        rgb(cr, s.color);
        cairo_stroke(cr);
        break;
    }
    case Shape::Dot: disc(cr, s.w / 2, s.h / 2, side / 2 - 0.5, s.color); break;
    case Shape::Button:
        roundRect(cr, 0, 0, s.w, s.h, s.h / 2);
        gradient(cr, 0, 0, 0, s.h, s.color2, s.color);
        break;
    case Shape::Orbit: {
        // Two thin orbits round the rings and four beads on the outer one.
        rgb(cr, s.color, 0.55);
        cairo_set_line_width(cr, 1.5);
        for (double k : {1.0, 0.82}) {
            cairo_save(cr);
            cairo_translate(cr, s.w / 2, s.h / 2);
            cairo_scale(cr, (s.w / 2 - 4) * k, (s.h / 2 - 4) * k);
            cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
            cairo_restore(cr);
            cairo_stroke(cr);
        }
        for (int i = 0; i < 4; ++i) {
            double a = i * M_PI / 2;
            disc(cr, s.w / 2 + std::cos(a) * (s.w / 2 - 4), s.h / 2 + std::sin(a) * (s.h / 2 - 4), 4, s.color);
        }
        break;
    }
    case Shape::DashRing: {
        // Three arcs with gaps: the ring's turn shows as the gaps move.
        const double width = side / 14;
        const double r = side / 2 - width / 2 - 1;
        rgb(cr, s.color);
        cairo_set_line_width(cr, width);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        for (int i = 0; i < 3; ++i) {
            double a = -M_PI / 2 + i * 2 * M_PI / 3;
            cairo_arc(cr, s.w / 2, s.h / 2, r, a + 0.25, a + 2 * M_PI / 3 - 0.25);
            cairo_stroke(cr);
        }
        disc(cr, s.w / 2, s.h / 2 - r, width * 0.55, 0xFFFFFF);
        break;
    }
    case Shape::MarkRing: {
        // A thin ring with one bright bead.
        const double width = std::max(1.5, side / 22);
        const double r = side / 2 - 4;
        rgb(cr, s.color, 0.8);
        cairo_set_line_width(cr, width);
        cairo_arc(cr, s.w / 2, s.h / 2, r, 0, 2 * M_PI);
        cairo_stroke(cr);
        disc(cr, s.w / 2 + r, s.h / 2, 3.5, 0xFFFFFF);
        break;
    }
    case Shape::Core:
        cairo_arc(cr, s.w / 2, s.h / 2, side / 2 - 1, 0, 2 * M_PI);
        rgb(cr, 0x0B2442);
        cairo_fill_preserve(cr);
        rgb(cr, s.color);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        break;
    case Shape::Band:
        // A dark rounded band with a light rim, behind a light title.
        roundRect(cr, 1, 1, s.w - 2, s.h - 2, 10);
        rgb(cr, 0x0B2442, 0.85);
        cairo_fill_preserve(cr);
        rgb(cr, s.color, 0.7);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        break;
    case Shape::Wave: {
        // Three translucent swells rising from the foot; clear above them.
        const double crests[] = {0.35, 0.55, 0.75};
        const double alphas[] = {0.08, 0.12, 0.18};
        for (int i = 0; i < 3; ++i) {
            const double top = s.h * crests[i], amp = s.h * 0.12, phase = i * 1.3;
            cairo_move_to(cr, 0, s.h);
            for (int x = 0; x <= int(s.w); ++x)
                cairo_line_to(cr, x, top + amp * std::sin(x / s.w * 2 * M_PI * 1.2 + phase));
            cairo_line_to(cr, s.w, s.h);
            cairo_close_path(cr);
            rgb(cr, s.color, alphas[i]);
            cairo_fill(cr);
        }
        break;
    }
    case Shape::Avatar:
        // A light disc with a head and shoulders in a warm tone.
        disc(cr, s.w / 2, s.h / 2, side / 2 - 0.5, s.color, 0.9);
        cairo_arc(cr, s.w / 2, s.h / 2, side / 2 - 0.5, 0, 2 * M_PI);
        cairo_clip(cr);
        glyph(cr, icon::person, s.w / 2, s.h * 0.6, side * 0.95, 0xF2A7A5);
        cairo_reset_clip(cr);
        break;
    }
}

// Pictures the stand-in service serves, by their folder under its static
// files: the bank logos its bank configuration points at, the home function
// entries' icons and the adverts. Written as name.png (or the .jpg the advert
// list names) at twice their size.
const std::vector<std::pair<const char*, std::vector<Spec>>> kServiceImages = {
    {"app/bankConfig",
     {
         {"logo_cj", 30, 30, Shape::Painted, 0x1AB28C, 0, 0x079EB3, "长江", bankLogo},
         {"logo_hh", 30, 30, Shape::Painted, 0xED6770, 0, 0xDA5C82, "黄河", bankLogo},
         {"logo_zj", 30, 30, Shape::Painted, 0x8E44AD, 0, 0x6C3483, "珠江", bankLogo},
     }},
    {"app/config/fn",
     {
         {"fn_tpk", 40, 40, Shape::Badge, 0xC94F4B, icon::dateRange, kRed},
         {"fn_jijin", 40, 40, Shape::Badge, kLine, icon::showChart, 0x4FB3F0},
         {"fn_zn", 40, 40, Shape::Badge, 0xE0A800, icon::insights, kYellow},
         {"fn_h5", 40, 40, Shape::Badge, kSky, icon::school, 0x6CC6F2},
     }},
    {"advert",
     {
         {"banner_1.jpg", 375, 194, Shape::Painted, 0, 0, 0, nullptr, paintBanner1},
         {"banner_2.jpg", 375, 194, Shape::Painted, 0, 0, 0, nullptr, paintBanner2},
         {"launch.jpg", 375, 667, Shape::Painted, 0, 0, 0, nullptr, paintLaunch},
         {"popover_new", 270, 375, Shape::Painted, 0, 0, 0, nullptr, paintPopoverNew},
         {"popover_old", 270, 375, Shape::Painted, 0, 0, 0, nullptr, paintPopoverOld},
         {"mine", 345, 80, Shape::Painted, 0, 0, 0, nullptr, paintMineAdvert},
     }},
};

bool writeJPEG(cairo_surface_t* surface, const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    cairo_surface_flush(surface);
    const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    jpeg_compress_struct info;
    jpeg_error_mgr err;
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, f);
    info.image_width = JDIMENSION(w);
    info.image_height = JDIMENSION(h);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 88, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(size_t(w) * 3);
    while (info.next_scanline < info.image_height) {
        const auto* px = reinterpret_cast<const uint32_t*>(data + size_t(info.next_scanline) * stride);
        for (int x = 0; x < w; ++x) {  // opaque pictures: no alpha to undo
            row[size_t(x) * 3] = (px[x] >> 16) & 0xFF;
            row[size_t(x) * 3 + 1] = (px[x] >> 8) & 0xFF;
            row[size_t(x) * 3 + 2] = px[x] & 0xFF;
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return std::fclose(f) == 0;
}

bool write(const Spec& s, int scale, const std::string& folder, bool scaleSuffix = true) {
    const std::string name = s.name;
    const bool jpeg = name.size() > 4 && name.compare(name.size() - 4, 4, ".jpg") == 0;
    int w = int(std::lround(s.w * scale)), h = int(std::lround(s.h * scale));
    cairo_surface_t* surface = cairo_image_surface_create(jpeg ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    draw(cr, s);
    cairo_destroy(cr);
    std::string path = folder + "/" + name;
    if (!jpeg) path += (scaleSuffix ? "@" + std::to_string(scale) + "x" : "") + ".png";
    bool ok = jpeg ? writeJPEG(surface, path) : cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    if (!ok) std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return ok;
}

// The sample photo of the phone's library: a landscape picture (wider than
// high, so a square crop leaves a part out) of a figure before hills.
bool writeAvatarSample(const std::string& folder) {
    const int w = 480, h = 360;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(surface);
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(sky, 0, 0.45, 0.70, 0.93);
    cairo_pattern_add_color_stop_rgb(sky, 1, 0.85, 0.93, 0.98);
    cairo_set_source(cr, sky);
    cairo_paint(cr);
    cairo_pattern_destroy(sky);
    disc(cr, w * 0.82, h * 0.2, 30, 0xFFD54F);
    cairo_move_to(cr, 0, h * 0.75);
    cairo_curve_to(cr, w * 0.3, h * 0.55, w * 0.6, h * 0.85, w, h * 0.65);
    cairo_line_to(cr, w, h);
    cairo_line_to(cr, 0, h);
    cairo_close_path(cr);
    rgb(cr, 0x6DBE6A);
    cairo_fill(cr);
    // The figure, in the middle: shoulders, then the head.
    cairo_save(cr);
    cairo_translate(cr, w / 2.0, h * 0.98);
    cairo_scale(cr, 95, 80);
    cairo_arc(cr, 0, 0, 1, M_PI, 2 * M_PI);
    cairo_restore(cr);
    rgb(cr, kRed);
    cairo_fill(cr);
    disc(cr, w / 2.0, h * 0.52, 52, 0xF7D1B5);
    cairo_destroy(cr);
    const std::string path = folder + "/avatar_sample.png";
    bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    if (!ok) std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return ok;
}

bool loadIconFont() {
    const char* path = std::getenv("IMAGEGEN_ICON_FONT");
    if (!path || !*path) path = kDefaultIconFont;
    FT_Library lib;
    if (FT_Init_FreeType(&lib) != 0 || FT_New_Face(lib, path, 0, &gFtFace) != 0) {
        std::fprintf(stderr,
                     "cannot open the icon font %s: install fonts-material-design-icons-iconfont "
                     "or set IMAGEGEN_ICON_FONT\n",
                     path);
        return false;
    }
    gIconFace = cairo_ft_font_face_create_for_ft_face(gFtFace, 0);
    return true;
}

} // namespace

// imagegen [IMAGES [SERVICE_STATIC [PHOTOS]]]
int main(int argc, char** argv) {
    if (!loadIconFont()) return 1;
    std::string folder = argc > 1 ? argv[1] : "resources/images";
    bool ok = true;
    for (auto& s : kImages) {
        ok = write(s, 2, folder) && ok;
        if (std::string(s.name) == "back" || std::string(s.name) == "logo") ok = write(s, 3, folder) && ok;
    }
    std::printf("%zu images in %s\n", kImages.size(), folder.c_str());
    if (argc > 2) {
        for (const auto& [sub, specs] : kServiceImages) {
            const std::string dir = std::string(argv[2]) + "/" + sub;
            for (auto& s : specs) ok = write(s, 2, dir, false) && ok;
            std::printf("%zu images in %s\n", specs.size(), dir.c_str());
        }
    }
    if (argc > 3) ok = writeAvatarSample(argv[3]) && ok;
    return ok && !gMissingGlyph ? 0 : 1;
}
