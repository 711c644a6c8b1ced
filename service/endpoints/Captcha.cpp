// "/register/service/create": the login captcha as a PNG of its text. Each
// image sets a session cookie, so a client that keeps cookies sends it back
// with the next image and the login.
#include <array>
#include <cstdint>
#include <string>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "service/Service.h"
#include "service/endpoints/Endpoints.h"

namespace svc {

namespace {

constexpr double kWidth = 120, kHeight = 40;
constexpr const char* kCookieName = "CAPTCHASESSION";

// Seven-segment digits (bits a..g: top, top right, bottom right, bottom,
// bottom left, top left, middle), drawn with lines only: no font and no text
// layout on the server's threads.
constexpr std::array<uint8_t, 10> kSegments = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

void drawGlyph(gfx::Canvas& canvas, char c, double x, double y, double w, double h, const gfx::Color& color) {
    if (c < '0' || c > '9') {
        canvas.strokeRect(gfx::Rect(x, y, w, h), color, 3);
        return;
    }
    const uint8_t bits = kSegments[static_cast<size_t>(c - '0')];
    const double mid = y + h / 2, bottom = y + h, right = x + w;
    const gfx::Point ends[7][2] = {{{x, y}, {right, y}},           {{right, y}, {right, mid}},
                                   {{right, mid}, {right, bottom}}, {{x, bottom}, {right, bottom}},
                                   {{x, mid}, {x, bottom}},         {{x, y}, {x, mid}},
                                   {{x, mid}, {right, mid}}};
    for (int s = 0; s < 7; ++s)
        if (bits & (1u << s)) canvas.strokeLine(ends[s][0], ends[s][1], color, 3);
}

std::string captchaPNG(const std::string& text) {
    gfx::Canvas canvas(gfx::Size{kWidth, kHeight}, 1.0, true);
    canvas.fillRect(gfx::Rect(0, 0, kWidth, kHeight), gfx::Color::fromHex(0xF4F1E8));
    // A little noise, the same for every image.
    for (int i = 0; i < 6; ++i)
        canvas.strokeLine({0, 6.0 + i * 6}, {kWidth, 34.0 - i * 5}, gfx::Color::fromHex(0xC9C2B0), 1);
    const size_t n = text.empty() ? 1 : text.size();
    const double cell = (kWidth - 20) / static_cast<double>(n);
    for (size_t i = 0; i < text.size(); ++i)
        drawGlyph(canvas, text[i], 10 + cell * static_cast<double>(i) + cell * 0.2, 8, cell * 0.6, kHeight - 16,
                  gfx::Color::fromHex(0x2F4F7F));
    auto image = canvas.makeImage();
    return image ? image->pngData() : std::string();
}

} // namespace

void registerCaptchaEndpoints(Service& service) {
    ServiceState& state = service.state();
    service.route("GET", "/register/service/create", [&state](const ServiceRequest& r) {
        ServiceReply reply = ServiceReply::text(captchaPNG(state.captchaText()), "image/png");
        // A known session keeps its cookie; a new client gets one.
        std::string session = r.cookie(kCookieName);
        if (session.empty()) session = ServiceState::randomHex(16);
        reply.headers.emplace_back("Set-Cookie", std::string(kCookieName) + "=" + session + "; Path=/; HttpOnly");
        reply.headers.emplace_back("Cache-Control", "no-store");
        return reply;
    });
}

} // namespace svc
