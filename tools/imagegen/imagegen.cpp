// Draws the client's named pictures (simple shapes of our own) into
// resources/images as name@2x.png (and @3x for a few). Run tools/imagegen/run.sh.
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

enum class Shape { Icon, Circle, Ring, Dot, ChevronLeft, ChevronRight, ChevronUp, ChevronDown, Triangle, Cross,
                   EyeOpen, EyeClosed, Picture, Tab, TabSelected, Mark, Button, Checkbox, PadNode, PadNodeOn, Wave,
                   Avatar, Orbit, DashRing, MarkRing, Core, Band, StillRings };

struct Spec {
    const char* name;
    double w, h;  // points
    Shape shape;
    unsigned color;  // 0xRRGGBB
    const char* label = nullptr;  // drawn in the middle; default: the name's initial
};

const std::vector<Spec> kImages = {
    // bars and navigation
    {"back", 12, 20, Shape::ChevronLeft, 0xFFFFFF},
    {"closed", 18, 18, Shape::Cross, 0xFFFFFF},
    {"ad_close", 30, 30, Shape::Cross, 0xFFFFFF},
    {"shareicon", 20, 20, Shape::Icon, 0xFFFFFF, "S"},
    {"find", 20, 20, Shape::Ring, 0xFFFFFF},
    {"scan", 20, 20, Shape::Icon, 0xFFFFFF, "Q"},
    {"message", 20, 20, Shape::Icon, 0xFFFFFF, "M"},
    {"logo", 60, 60, Shape::Icon, 0xF56B67, "H"},
    {"head", 60, 60, Shape::Circle, 0xA5A5A5, "H"},
    {"plaint", 16, 16, Shape::Circle, 0xF56B67, "!"},
    {"jiantou", 8, 12, Shape::ChevronRight, 0xA5A5A5},
    {"jiantou-right", 8, 12, Shape::ChevronRight, 0xA5A5A5},
    // the mine header's arrow, on its red band
    {"jiantou_down", 16, 9, Shape::ChevronDown, 0xFFFFFF},
    {"jiantou_up", 16, 9, Shape::ChevronUp, 0xFFFFFF},
    {"v3_portfolio_dropdown_triangle", 9, 5, Shape::Triangle, 0x37434F},
    {"eye-open", 20, 14, Shape::EyeOpen, 0xA5A5A5},
    {"eye-close", 20, 14, Shape::EyeClosed, 0xA5A5A5},
    // the clear button of a text field on a white row ("closed" is white, for the bars)
    {"text_clear", 16, 16, Shape::Cross, 0xA5A5A5},
    {"openAccountXuanKuang", 16, 16, Shape::Checkbox, 0x37434F},
    {"defaultBank", 30, 30, Shape::Circle, 0x1D9BE7, "B"},
    // bank cards: the closed-channel notice, the add row, the failure page
    {"bankcard_notice", 12, 12, Shape::Circle, 0xFFFFFF, "!"},
    {"bankcard_add", 20, 20, Shape::Circle, 0xF56B67, "+"},
    {"bankcard_fail", 60, 60, Shape::Circle, 0xF56B67, "!"},
    // tab bar
    {"dh_home", 24, 24, Shape::Tab, 0xA5A5A5, "H"},
    {"dh_home_select", 24, 24, Shape::TabSelected, 0xF56B67, "H"},
    {"dh_mmm", 24, 24, Shape::Tab, 0xA5A5A5, "L"},
    {"dh_mmm_selected", 24, 24, Shape::TabSelected, 0xF56B67, "L"},
    {"dh_intelligency", 24, 24, Shape::Tab, 0xA5A5A5, "Z"},
    {"dh_intelligency_select", 24, 24, Shape::TabSelected, 0xF56B67, "Z"},
    {"dh_my", 24, 24, Shape::Tab, 0xA5A5A5, "W"},
    {"dh_my_select", 24, 24, Shape::TabSelected, 0xF56B67, "W"},
    // loading states and empty lists
    {"NetworkError", 117, 90, Shape::Picture, 0xA5A5A5, "!"},
    {"HaveNoneData", 68, 81, Shape::Picture, 0xA5A5A5, "0"},
    {"fundSearchNoData", 93, 89, Shape::Picture, 0xA5A5A5, "?"},
    // adverts, guides, coach marks
    {"AdLoadingImage", 375, 667, Shape::Picture, 0xF2F2F2, "AD"},
    {"guide_1", 375, 667, Shape::Picture, 0xF56B67, "1"},
    {"guide_2", 375, 667, Shape::Picture, 0x1D9BE7, "2"},
    {"guide_3", 375, 667, Shape::Picture, 0xFFC21C, "3"},
    {"guide_4", 375, 667, Shape::Picture, 0x37434F, "4"},
    {"banner_01", 375, 194, Shape::Picture, 0xF56B67, "1"},
    {"banner_02", 375, 194, Shape::Picture, 0x1D9BE7, "2"},
    {"HomeShadeIcon1", 120, 103, Shape::Mark, 0xFFFFFF, "1"},
    {"HomeShadeIcon2", 120, 60, Shape::Mark, 0xFFFFFF, "2"},
    {"HomeShadeIcon3", 177, 41, Shape::Mark, 0xFFFFFF, "3"},
    {"HomeShadeIcon4", 120, 60, Shape::Mark, 0xFFFFFF, "4"},
    {"MineShadeIcon", 367, 210, Shape::Mark, 0xFFFFFF, "M"},
    // home entries and search bar
    {"henglanjifn", 40, 40, Shape::Icon, 0xF56B67, "T"},
    {"jijinfn", 40, 40, Shape::Icon, 0x1D9BE7, "J"},
    {"zhinengfn", 40, 40, Shape::Icon, 0xFFC21C, "Z"},
    {"searchiconfn", 16, 16, Shape::Ring, 0xFFFFFF},
    {"scanfn", 20, 20, Shape::Icon, 0xFFFFFF, "Q"},
    {"messagefn", 20, 20, Shape::Icon, 0xFFFFFF, "M"},
    {"searchiconoverfn", 16, 16, Shape::Ring, 0x37434F},
    {"scanoverfn", 20, 20, Shape::Icon, 0x37434F, "Q"},
    {"messageoverfn", 20, 20, Shape::Icon, 0x37434F, "M"},
    // home rows
    {"kestufn", 40, 40, Shape::Icon, 0x27A5E6, "K"},
    {"home_safe", 14, 14, Shape::Circle, 0x27A5E6, "S"},
    {"home_paymonth", 14, 14, Shape::Circle, 0xFC6368, "M"},
    {"home_t0", 153, 80, Shape::Picture, 0xFFC21C, "T+0"},
    // robo-advisor guide: drawn at the sizes a 375 × 667 screen shows them;
    // the two turning rings carry marks so that their turn shows
    {"Roboadvisor_Bg", 375, 667, Shape::Picture, 0x12365E, ""},
    {"RoboAdvisor_Guide", 375, 618, Shape::StillRings, 0xF2F2F2},
    {"wenzibeijing", 269, 67, Shape::Band, 0x6AE0FE},
    {"button", 318, 76, Shape::Button, 0x1592C9},
    {"button－over", 318, 76, Shape::Button, 0x0E6F9A},
    {"zs", 12, 12, Shape::Dot, 0xFFFFFF},
    {"circle1", 339, 271, Shape::Orbit, 0x6AE0FE},
    {"circle2", 107, 107, Shape::DashRing, 0x6AE0FE},
    {"circle3", 67, 67, Shape::MarkRing, 0x00CBFE},
    {"circle4", 46, 46, Shape::Core, 0x6AE0FE},
    // the parents' forms: row icons, step marks, the account opened
    {"phone", 20, 20, Shape::Icon, 0xFFC21C, "P"},
    {"name", 20, 20, Shape::Icon, 0xFFC21C, "N"},
    {"code", 20, 20, Shape::Icon, 0xFFC21C, "#"},
    {"parent_step_1", 44, 44, Shape::Circle, 0xFFC21C, "1"},
    {"parent_step_2", 44, 44, Shape::Circle, 0xFFC21C, "2"},
    {"parent_step_3", 44, 44, Shape::Circle, 0xFFC21C, "3"},
    {"parent_open_success", 24, 24, Shape::Circle, 0x27A500, "✓"},
    // gesture pad
    // (colours of the pad's line: 0x1889CD, error 0xF84A56)
    {"gesture_node_normal", 64, 64, Shape::PadNode, 0xA5A5A5},
    {"gesture_node_highlighted", 64, 64, Shape::PadNodeOn, 0x1889CD},
    {"gesture_node_error", 64, 64, Shape::PadNodeOn, 0xF84A56},
    {"little_normal", 14, 14, Shape::PadNode, 0xA5A5A5},
    {"little_high", 14, 14, Shape::Dot, 0x1889CD},
    {"little_hight_error", 14, 14, Shape::Dot, 0xF84A56},
    // mine page
    {"Mine_HeaderView_Bg", 375, 98, Shape::Wave, 0xFFFFFF},
    {"Mine_Avatar_Icon", 70, 70, Shape::Avatar, 0xFFFFFF},
    {"Mine_Personal_Icon", 20, 20, Shape::Icon, 0x37434F, "P"},
    {"Mine_MORE_Icon", 20, 20, Shape::Icon, 0x37434F, "…"},
    {"Mine_Setting_Icon", 20, 20, Shape::Icon, 0x37434F, "S"},
    {"Mine_CustomService_Icon", 15, 15, Shape::Icon, 0x37434F, "C"},
    // the product entries' icons, centred in 50-point squares
    {"Mine_JJ_Icon", 32, 32, Shape::Circle, 0x1D9BE7, "J"},
    {"Mine_TPK_Icon", 32, 32, Shape::Circle, 0xF56B67, "T"},
    {"Mine_SMV_Icon", 32, 32, Shape::Circle, 0xFFC21C, "S"},
    {"Mine_ZNDT_Icon", 32, 32, Shape::Circle, 0x37434F, "Z"},
    {"custom-service", 20, 18, Shape::Icon, 0x1889CD, "T"},
    {"myqq", 20, 18, Shape::Icon, 0x1889CD, "Q"},
    {"mail", 20, 18, Shape::Icon, 0x1889CD, "@"},
    {"mywechat", 20, 18, Shape::Icon, 0x1889CD, "W"},
    {"mysina", 20, 18, Shape::Icon, 0x1889CD, "S"},
};

void rgb(cairo_t* cr, unsigned c, double a = 1) {
    cairo_set_source_rgba(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0, a);
}

// A darker or lighter partner colour for labels on filled shapes.
unsigned contrast(unsigned c) {
    double l = 0.299 * ((c >> 16) & 0xFF) + 0.587 * ((c >> 8) & 0xFF) + 0.114 * (c & 0xFF);
    return l > 160 ? 0x37434F : 0xFFFFFF;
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

void label(cairo_t* cr, const Spec& s, unsigned color, double size) {
    std::string text = s.label ? s.label : std::string(1, char(std::toupper(s.name[0])));
    if (text.empty()) return;
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    cairo_move_to(cr, s.w / 2 - e.width / 2 - e.x_bearing, s.h / 2 - e.height / 2 - e.y_bearing);
    rgb(cr, color);
    cairo_show_text(cr, text.c_str());
}

void chevron(cairo_t* cr, const Spec& s, double x0, double y0, double x1, double y1, double x2, double y2) {
    rgb(cr, s.color);
    cairo_set_line_width(cr, std::max(1.5, std::min(s.w, s.h) / 6));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    double m = cairo_get_line_width(cr) / 2 + 0.5;
    auto X = [&](double f) { return m + f * (s.w - 2 * m); };
    auto Y = [&](double f) { return m + f * (s.h - 2 * m); };
    cairo_move_to(cr, X(x0), Y(y0));
    cairo_line_to(cr, X(x1), Y(y1));
    cairo_line_to(cr, X(x2), Y(y2));
    cairo_stroke(cr);
}

void draw(cairo_t* cr, const Spec& s) {
    double side = std::min(s.w, s.h);
    switch (s.shape) {
    case Shape::Icon:
        roundRect(cr, 0.5, 0.5, s.w - 1, s.h - 1, side / 5);
        rgb(cr, s.color);
        cairo_fill(cr);
        label(cr, s, contrast(s.color), side * 0.6);
        break;
    case Shape::Circle:
        cairo_arc(cr, s.w / 2, s.h / 2, side / 2 - 0.5, 0, 2 * M_PI);
        rgb(cr, s.color);
        cairo_fill(cr);
        label(cr, s, contrast(s.color), side * 0.55);
        break;
    case Shape::Ring:
        cairo_set_line_width(cr, std::max(1.0, side / 12));
        cairo_arc(cr, s.w / 2, s.h / 2, side / 2 - cairo_get_line_width(cr), 0, 2 * M_PI);
        rgb(cr, s.color);
        cairo_stroke(cr);
        cairo_arc(cr, s.w / 2, s.h / 2, side / 6, 0, 2 * M_PI);
        rgb(cr, s.color, 0.6);
        cairo_fill(cr);
        break;
    case Shape::PadNode:
    case Shape::PadNodeOn: {
        // A hollow ring; selected, a light fill and a solid centre.
        const double width = std::max(1.0, side / 32);
        const double r = side / 2 - width / 2 - 0.5;
        if (s.shape == Shape::PadNodeOn) {
            cairo_arc(cr, s.w / 2, s.h / 2, r, 0, 2 * M_PI);
            rgb(cr, s.color, 0.12);
            cairo_fill(cr);
            cairo_arc(cr, s.w / 2, s.h / 2, side * 0.16, 0, 2 * M_PI);
            rgb(cr, s.color);
            cairo_fill(cr);
        }
        cairo_set_line_width(cr, s.shape == Shape::PadNodeOn ? width * 1.5 : width);
        cairo_arc(cr, s.w / 2, s.h / 2, r, 0, 2 * M_PI);
        rgb(cr, s.color);
        cairo_stroke(cr);
        break;
    }
    case Shape::Dot:
        cairo_arc(cr, s.w / 2, s.h / 2, side / 2 - 0.5, 0, 2 * M_PI);
        rgb(cr, s.color);
        cairo_fill(cr);
        break;
    case Shape::ChevronLeft: chevron(cr, s, 1, 0, 0, 0.5, 1, 1); break;
    case Shape::ChevronRight: chevron(cr, s, 0, 0, 1, 0.5, 0, 1); break;
    case Shape::ChevronUp: chevron(cr, s, 0, 1, 0.5, 0, 1, 1); break;
    case Shape::ChevronDown: chevron(cr, s, 0, 0, 0.5, 1, 1, 0); break;
    case Shape::Triangle:
        cairo_move_to(cr, 0, 0);
        cairo_line_to(cr, s.w, 0);
        cairo_line_to(cr, s.w / 2, s.h);
        cairo_close_path(cr);
        rgb(cr, s.color);
        cairo_fill(cr);
        break;
    case Shape::Cross: {
        double m = side / 5;
        rgb(cr, s.color);
        cairo_set_line_width(cr, std::max(1.5, side / 9));
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_move_to(cr, m, m);
        cairo_line_to(cr, s.w - m, s.h - m);
        cairo_move_to(cr, s.w - m, m);
        cairo_line_to(cr, m, s.h - m);
        cairo_stroke(cr);
        break;
    }
    case Shape::EyeOpen:
    case Shape::EyeClosed:
        rgb(cr, s.color);
        cairo_set_line_width(cr, 1.5);
        cairo_save(cr);
        cairo_translate(cr, s.w / 2, s.h / 2);
        cairo_scale(cr, s.w / 2 - 1, s.h / 2 - 1);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
        cairo_stroke(cr);
        if (s.shape == Shape::EyeOpen) {
            cairo_arc(cr, s.w / 2, s.h / 2, s.h / 4, 0, 2 * M_PI);
            cairo_fill(cr);
        } else {
            cairo_move_to(cr, 1, s.h - 1);
            cairo_line_to(cr, s.w - 1, 1);
            cairo_stroke(cr);
        }
        break;
    case Shape::Picture: {
        cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, s.h);
        unsigned c = s.color;
        double r = ((c >> 16) & 0xFF) / 255.0, gr = ((c >> 8) & 0xFF) / 255.0, b = (c & 0xFF) / 255.0;
        cairo_pattern_add_color_stop_rgb(g, 0, r, gr, b);
        cairo_pattern_add_color_stop_rgb(g, 1, r * 0.75, gr * 0.75, b * 0.75);
        cairo_set_source(cr, g);
        cairo_paint(cr);
        cairo_pattern_destroy(g);
        label(cr, s, contrast(s.color), side * 0.35);
        break;
    }
    case Shape::Tab:
        rgb(cr, s.color);
        cairo_set_line_width(cr, 1.5);
        roundRect(cr, 2, 2, s.w - 4, s.h - 4, 5);
        cairo_stroke(cr);
        label(cr, s, s.color, side * 0.5);
        break;
    case Shape::TabSelected:
        roundRect(cr, 1.25, 1.25, s.w - 2.5, s.h - 2.5, 5);
        rgb(cr, s.color);
        cairo_fill(cr);
        label(cr, s, 0xFFFFFF, side * 0.5);
        break;
    case Shape::Mark:
        rgb(cr, s.color);
        cairo_set_line_width(cr, 2);
        cairo_set_dash(cr, (const double[]){6, 4}, 2, 0);
        roundRect(cr, 1, 1, s.w - 2, s.h - 2, 8);
        cairo_stroke(cr);
        cairo_set_dash(cr, nullptr, 0, 0);
        label(cr, s, s.color, side * 0.5);
        break;
    case Shape::Button:
        roundRect(cr, 0, 0, s.w, s.h, s.h / 2);
        rgb(cr, s.color);
        cairo_fill(cr);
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
        rgb(cr, s.color);
        for (int i = 0; i < 4; ++i) {
            double a = i * M_PI / 2;
            cairo_arc(cr, s.w / 2 + std::cos(a) * (s.w / 2 - 4), s.h / 2 + std::sin(a) * (s.h / 2 - 4), 4, 0, 2 * M_PI);
            cairo_fill(cr);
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
        cairo_arc(cr, s.w / 2, s.h / 2 - r, width * 0.55, 0, 2 * M_PI);
        rgb(cr, 0xFFFFFF);
        cairo_fill(cr);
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
        rgb(cr, 0xFFFFFF);
        cairo_arc(cr, s.w / 2 + r, s.h / 2, 3.5, 0, 2 * M_PI);
        cairo_fill(cr);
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
    case Shape::StillRings: {
        // The closed offering: a quiet grey page with the rings standing still.
        cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, s.h);
        cairo_pattern_add_color_stop_rgb(g, 0, 0.96, 0.96, 0.96);
        cairo_pattern_add_color_stop_rgb(g, 1, 0.86, 0.87, 0.89);
        cairo_set_source(cr, g);
        cairo_paint(cr);
        cairo_pattern_destroy(g);
        rgb(cr, 0xA5A5A5, 0.8);
        cairo_set_line_width(cr, 2);
        for (double r : {120.0, 80.0, 50.0}) {
            cairo_arc(cr, s.w / 2, s.h * 0.42, r, 0, 2 * M_PI);
            cairo_stroke(cr);
        }
        cairo_arc(cr, s.w / 2, s.h * 0.42, 22, 0, 2 * M_PI);
        rgb(cr, 0xA5A5A5, 0.5);
        cairo_fill(cr);
        roundRect(cr, s.w / 2 - 120, s.h * 0.75, 240, 14, 7);
        rgb(cr, 0xA5A5A5, 0.45);
        cairo_fill(cr);
        roundRect(cr, s.w / 2 - 80, s.h * 0.75 + 26, 160, 10, 5);
        cairo_fill(cr);
        break;
    }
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
        // A light disc with a head and shoulders cut in the same colour, darker.
        cairo_arc(cr, s.w / 2, s.h / 2, side / 2 - 0.5, 0, 2 * M_PI);
        rgb(cr, s.color, 0.9);
        cairo_fill_preserve(cr);
        cairo_clip(cr);
        rgb(cr, 0xF2A7A5);
        cairo_arc(cr, s.w / 2, s.h * 0.40, side * 0.18, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_save(cr);
        cairo_translate(cr, s.w / 2, s.h * 0.98);
        cairo_scale(cr, side * 0.34, side * 0.30);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
        cairo_fill(cr);
        cairo_reset_clip(cr);
        break;
    case Shape::Checkbox:
        rgb(cr, s.color);
        cairo_set_line_width(cr, 1.5);
        roundRect(cr, 1, 1, s.w - 2, s.h - 2, 3);
        cairo_stroke(cr);
        cairo_move_to(cr, s.w * 0.25, s.h * 0.5);
        cairo_line_to(cr, s.w * 0.45, s.h * 0.7);
        cairo_line_to(cr, s.w * 0.75, s.h * 0.3);
        cairo_stroke(cr);
        break;
    }
}

// Pictures the stand-in service serves, by their folder under its static
// files: the bank logos its bank configuration points at, and the home
// function entries' icons. Written as name.png at twice their size.
const std::vector<std::pair<const char*, std::vector<Spec>>> kServiceImages = {
    {"app/bankConfig",
     {
         {"logo_cj", 30, 30, Shape::Circle, 0x1AB28C, "C"},
         {"logo_hh", 30, 30, Shape::Circle, 0xDA5C82, "H"},
         {"logo_zj", 30, 30, Shape::Circle, 0x375EAB, "Z"},
     }},
    {"app/config/fn",
     {
         {"fn_tpk", 40, 40, Shape::Icon, 0xC94F4B, "T"},
         {"fn_jijin", 40, 40, Shape::Icon, 0x1889CD, "J"},
         {"fn_zn", 40, 40, Shape::Icon, 0xE0A800, "Z"},
         {"fn_h5", 40, 40, Shape::Icon, 0x27A5E6, "K"},
     }},
};

bool write(const Spec& s, int scale, const std::string& folder, bool scaleSuffix = true) {
    int w = int(std::lround(s.w * scale)), h = int(std::lround(s.h * scale));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    draw(cr, s);
    cairo_destroy(cr);
    std::string path = folder + "/" + s.name + (scaleSuffix ? "@" + std::to_string(scale) + "x" : "") + ".png";
    bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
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
    cairo_arc(cr, w * 0.82, h * 0.2, 30, 0, 2 * M_PI);
    rgb(cr, 0xFFD54F);
    cairo_fill(cr);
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
    rgb(cr, 0xF56B67);
    cairo_fill(cr);
    cairo_arc(cr, w / 2.0, h * 0.52, 52, 0, 2 * M_PI);
    rgb(cr, 0xF7D1B5);
    cairo_fill(cr);
    cairo_destroy(cr);
    const std::string path = folder + "/avatar_sample.png";
    bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    if (!ok) std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return ok;
}

} // namespace

// imagegen [IMAGES [SERVICE_STATIC [PHOTOS]]]
int main(int argc, char** argv) {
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
    return ok ? 0 : 1;
}
