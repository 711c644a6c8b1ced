/*
 * Drives the simulated capture stack end to end. It covers a default camera, a device input
 * guarded by an access prompt, and a session that owns its inputs and outputs. It also covers a
 * metadata output that reports QR and other codes, and a preview layer that draws the camera's
 * current frame. Pictures reach the camera through captureFrame, captureImageFile or
 * injectMetadataObject. Results are posted to the main queue and arrive only after runUntilIdle,
 * on the main thread. The fixture's startScanner builds the usual running QR session, and the
 * shared MetadataRecorder captures each delivery for the checks.
 */
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/device/CaptureDevice.h"
#include "platform/device/CaptureDeviceInput.h"
#include "platform/device/CaptureFrame.h"
#include "platform/device/CaptureMetadataOutput.h"
#include "platform/device/CaptureSession.h"
#include "platform/device/CaptureVideoPreviewLayer.h"
#include "platform/device/QRCode.h"
#include "platform/foundation/Error.h"
#include "platform/graphics/Canvas.h"
#include "platform/testing/HarvestTest.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/View.h"

using namespace dev;

namespace {

// Delegate that keeps a copy of each delivered object list and the id of the thread it ran on, so
// tests can count calls and check where each one ran.
struct MetadataRecorder : CaptureMetadataOutputObjectsDelegate {
    std::vector<std::vector<MetadataObject>> calls;
    std::vector<std::thread::id> threads;
    void didOutputMetadataObjects(CaptureMetadataOutput&, const std::vector<MetadataObject>& objects) override {
        calls.push_back(objects);
        threads.push_back(std::this_thread::get_id());
    }
};

class CameraTest : public harness::HarvestTest {
protected:
    // A running QR session on the default camera, as a scanner sets it up.
    void startScanner() {
        camera = CaptureDevice::defaultDeviceWithMediaType(MediaType::Video);
        ASSERT_TRUE(camera);
        // Creating the input is what asks for camera access; the first test shows the status going
        // from NotDetermined to Authorized at this step.
        input = CaptureDeviceInput::deviceInputWithDevice(camera);
        ASSERT_TRUE(input);
        session = CaptureSession::create();
        ASSERT_TRUE(session->setSessionPreset(kCaptureSessionPreset1920x1080));
        output = CaptureMetadataOutput::create();
        ASSERT_TRUE(session->addInput(input));
        ASSERT_TRUE(session->addOutput(output));
        // Normalized rectangle covering the whole picture, so a code anywhere in the frame counts.
        output->setRectOfInterest({0, 0, 1, 1});
        // The output holds the delegate weakly; the fixture's shared recorder is what keeps it
        // alive.
        output->setMetadataObjectsDelegate(recorder);
        // Types can only be chosen once the output is in a session (before that the available list
        // is empty and the call fails), so this must follow addOutput.
        ASSERT_TRUE(output->setMetadataObjectTypes({kMetadataObjectTypeQRCode}));
        session->startRunning();
    }

    // Writes a QR code for the text as a PNG in the sandbox and returns its path; a failed write
    // is only an EXPECT failure, so the later capture of that path is what then fails.
    std::string qrFile(const std::string& text, const std::string& name = "qr.png") {
        const std::string path = sandbox() + "/" + name;
        EXPECT_TRUE(QRCode::writePNG(text, path, 3));
        return path;
    }

    std::shared_ptr<CaptureDevice> camera;
    std::shared_ptr<CaptureDeviceInput> input;
    std::shared_ptr<CaptureSession> session;
    std::shared_ptr<CaptureMetadataOutput> output;
    // Created with the fixture so startScanner can hand it to the output; resetting it drops the
    // only strong reference.
    std::shared_ptr<MetadataRecorder> recorder = std::make_shared<MetadataRecorder>();
};

TEST_F(CameraTest, SessionLifeCycleAndMembership) {
    auto cam = CaptureDevice::defaultDeviceWithMediaType(MediaType::Video);
    ASSERT_TRUE(cam);
    // Calling with no media type gives the same shared video device, so the default is Video;
    // there is no audio device.
    EXPECT_EQ(cam, CaptureDevice::defaultDeviceWithMediaType());
    EXPECT_FALSE(CaptureDevice::defaultDeviceWithMediaType(MediaType::Audio));
    // Access has not been asked about yet; creating the input below asks.
    EXPECT_EQ(CaptureDevice::authorizationStatusForMediaType(), AuthorizationStatus::NotDetermined);

    auto in = CaptureDeviceInput::deviceInputWithDevice(cam);
    ASSERT_TRUE(in); // the user was asked and granted access
    EXPECT_EQ(CaptureDevice::authorizationStatusForMediaType(), AuthorizationStatus::Authorized);

    auto s = CaptureSession::create();
    EXPECT_EQ(s->sessionPreset(), kCaptureSessionPresetHigh);
    // An unknown preset is refused and leaves the current one in place.
    EXPECT_FALSE(s->setSessionPreset("AVCaptureSessionPreset1x1"));
    EXPECT_TRUE(s->setSessionPreset(kCaptureSessionPreset1920x1080));
    EXPECT_EQ(s->sessionPreset(), kCaptureSessionPreset1920x1080);

    auto out = CaptureMetadataOutput::create();
    EXPECT_TRUE(out->availableMetadataObjectTypes().empty());
    EXPECT_FALSE(out->setMetadataObjectTypes({kMetadataObjectTypeQRCode})); // not in a session yet
    EXPECT_FALSE(s->canAddInput(nullptr));
    ASSERT_TRUE(s->canAddInput(in));
    ASSERT_TRUE(s->addInput(in));
    // The same input cannot be added twice.
    EXPECT_FALSE(s->canAddInput(in));
    EXPECT_FALSE(s->canAddInput(CaptureDeviceInput::deviceInputWithDevice(cam))); // one input per camera
    ASSERT_TRUE(s->canAddOutput(out));
    ASSERT_TRUE(s->addOutput(out));
    EXPECT_FALSE(s->addOutput(out));

    auto other = CaptureSession::create();
    // An input or output belongs to one session at a time, so a second session cannot take them
    // until they are removed below.
    EXPECT_FALSE(other->canAddInput(in));
    EXPECT_FALSE(other->canAddOutput(out));

    const auto available = out->availableMetadataObjectTypes();
    EXPECT_NE(std::find(available.begin(), available.end(), kMetadataObjectTypeQRCode), available.end());
    // One unknown type fails the whole call and none of the list is applied, leaving the wanted
    // types empty.
    EXPECT_FALSE(out->setMetadataObjectTypes({kMetadataObjectTypeQRCode, "org.example.Unknown"}));
    EXPECT_TRUE(out->metadataObjectTypes().empty());
    EXPECT_TRUE(out->setMetadataObjectTypes({kMetadataObjectTypeQRCode}));
    EXPECT_EQ(out->metadataObjectTypes(), std::vector<std::string>{kMetadataObjectTypeQRCode});

    EXPECT_FALSE(s->isRunning());
    s->startRunning();
    EXPECT_TRUE(s->isRunning());
    s->stopRunning();
    EXPECT_FALSE(s->isRunning());

    // Removed parts are free for another session.
    s->removeInput(in);
    s->removeOutput(out);
    EXPECT_TRUE(s->inputs().empty());
    // These succeed only because the removals above released the input and output.
    EXPECT_TRUE(other->addInput(in));
    EXPECT_TRUE(other->addOutput(out));

    // Reads back what was set on the layer; nothing is drawn in this test.
    auto layer = CaptureVideoPreviewLayer::layerWithSession(other);
    layer->setVideoGravity(VideoGravity::ResizeAspectFill);
    layer->setFrame(ui::Rect(0, 0, 375, 667));
    EXPECT_EQ(layer->session(), other);
    EXPECT_EQ(layer->videoGravity(), VideoGravity::ResizeAspectFill);
    EXPECT_EQ(layer->frame(), ui::Rect(0, 0, 375, 667));
}

TEST_F(CameraTest, PreviewDrawsWhatTheCameraSeesByItsGravity) {
    startScanner();
    // A 100 by 100 view hosts the preview layer, which is sized to the view's whole bounds.
    auto host = ui::View::create(ui::Rect(0, 0, 100, 100));
    auto preview = CaptureVideoPreviewLayer::layerWithSession(session);
    preview->setFrame(host->layer()->bounds());
    host->layer()->addSublayer(preview);
    // Renders the whole view at scale 1 on every call, so each read reflects the layer's current
    // gravity.
    auto colorAt = [&](double x, double y) { return ui::renderToCanvas(host, 1)->colorAt({x, y}); };
    const auto red = ui::Color::fromHex(0xFF0000), blue = ui::Color::fromHex(0x0000FF);
    const auto black = ui::Color::blackColor();

    // Nothing seen yet: a dark camera.
    EXPECT_EQ(colorAt(50, 50), black);

    // A 200×100 picture, red on its left half, blue on its right half.
    CaptureFrame picture(200, 100, CaptureFrame::Format::RGBA, 0);
    // Pixels start at zero. For x below 100 the red channel (byte 0) is set, and from 100 on the
    // blue channel (byte 2). Alpha (byte 3) is set opaque for every pixel.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) {
            uint8_t* p = picture.row(y) + x * 4;
            p[x < 100 ? 0 : 2] = 255;
            p[3] = 255;
        }
    // The camera keeps this as its current frame, which the running session's preview draws.
    camera->captureFrame(picture);
    ASSERT_TRUE(camera->currentFrame());

    struct Case {
        VideoGravity gravity;
        ui::Rect placed;
        ui::Color top, left, right;
    };
    // Fill scales by the larger ratio, max(100/200, 100/100) = 1, giving 200 by 100 centred at x =
    // -50, so view x 10 reads picture x 60 (red) and x 90 reads 140 (blue). Fit scales by the
    // smaller ratio, 0.5, giving 100 by 50 at y = 25, so (45, 5) falls in the black band. Resize
    // stretches to 100 by 100, so (45, 5) reads picture x 90, still red.
    const Case cases[] = {
        // Fills the square: the picture's middle, cut at both sides.
        {VideoGravity::ResizeAspectFill, ui::Rect(-50, 0, 200, 100), red, red, blue},
        // Fits inside: black bands above and below.
        {VideoGravity::ResizeAspect, ui::Rect(0, 25, 100, 50), black, red, blue},
        {VideoGravity::Resize, ui::Rect(0, 0, 100, 100), red, red, blue},
    };
    for (const auto& c : cases) {
        // Tags failures with the gravity's numeric value so the failing case can be told apart.
        SCOPED_TRACE(static_cast<int>(c.gravity));
        preview->setVideoGravity(c.gravity);
        EXPECT_EQ(preview->pictureRect({200, 100}), c.placed);
        EXPECT_EQ(colorAt(45, 5), c.top);
        EXPECT_EQ(colorAt(10, 50), c.left);
        EXPECT_EQ(colorAt(90, 50), c.right);
    }

    // The next picture replaces the last; a picture from a file comes in colour.
    auto greenFile = sandbox() + "/green.png";
    CaptureFrame green(10, 10, CaptureFrame::Format::RGBA, 0);
    // Starting at byte 1 and stepping by 4 sets green (i) and alpha (i + 2, byte 3) of each pixel,
    // leaving red and blue at zero.
    for (size_t i = 1; i < green.pixels().size(); i += 4) green.pixels()[i] = green.pixels()[i + 2] = 255;
    ASSERT_TRUE(green.writePNG(greenFile));
    // Loading a file replaces the camera's current frame, so the whole view now shows green.
    ASSERT_TRUE(camera->captureImageFile(greenFile));
    EXPECT_EQ(colorAt(50, 50), ui::Color::fromHex(0x00FF00));

    // A session without the camera shows nothing.
    auto lone = CaptureVideoPreviewLayer::layerWithSession(CaptureSession::create());
    // A layer on a session without the camera as input has no frame, though the camera still holds
    // one.
    EXPECT_FALSE(lone->currentFrame());
}

TEST_F(CameraTest, InputRefusedWithoutCameraOrAccess) {
    // Each case sets whether a camera exists, the stored authorization status and the answer the
    // access prompt would give, then the expected error code and the status afterwards.
    struct Case {
        const char* name;
        bool camera;
        AuthorizationStatus status;
        bool answer;
        long code;
        AuthorizationStatus after;
    };
    const Case cases[] = {
        {"no camera", false, AuthorizationStatus::Authorized, true, kCaptureErrorDeviceNotConnected, AuthorizationStatus::Authorized},
        {"denied", true, AuthorizationStatus::Denied, true, kCaptureErrorNotAuthorized, AuthorizationStatus::Denied},
        {"restricted", true, AuthorizationStatus::Restricted, true, kCaptureErrorNotAuthorized, AuthorizationStatus::Restricted},
        {"user says no", true, AuthorizationStatus::NotDetermined, false, kCaptureErrorNotAuthorized, AuthorizationStatus::Denied},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CaptureDevice::setCameraAvailable(c.camera);
        CaptureDevice::setAuthorizationStatus(c.status);
        CaptureDevice::setAccessAnswer(c.answer);
        auto cam = CaptureDevice::defaultDeviceWithMediaType(MediaType::Video);
        // With no camera the default device is null, and the input then fails as not connected
        // even though access is authorized.
        EXPECT_EQ(bool(cam), c.camera);
        fnd::Error error;
        // Only this call passes an error pointer, so the checks below read what it filled in.
        EXPECT_FALSE(CaptureDeviceInput::deviceInputWithDevice(cam, &error));
        EXPECT_FALSE(CaptureDeviceInput::deviceInputWithDevice(cam)); // no error wanted: no crash
        EXPECT_EQ(error.domain, kCaptureErrorDomain);
        EXPECT_EQ(error.code, c.code);
        EXPECT_FALSE(error.localizedDescription().empty());
        // A NotDetermined status answered no becomes Denied; an already decided status is left as
        // it was.
        EXPECT_EQ(CaptureDevice::authorizationStatusForMediaType(), c.after);
    }
}

TEST_F(CameraTest, RequestAccessAnswersOnTheMainQueue) {
    CaptureDevice::setAccessAnswer(false);
    std::vector<bool> answers;
    // The callback is posted to the main queue, so answers is still empty on return while the
    // status is already recorded.
    CaptureDevice::requestAccessForMediaType(MediaType::Video, [&](bool granted) { answers.push_back(granted); });
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(CaptureDevice::authorizationStatusForMediaType(), AuthorizationStatus::Denied);
    // Once answered, the question is not asked again.
    CaptureDevice::setAccessAnswer(true);
    // This request is answered from the stored Denied status, not from the new prompt answer, so
    // it also reports false.
    CaptureDevice::requestAccessForMediaType(MediaType::Video, [&](bool granted) { answers.push_back(granted); });
    runUntilIdle();
    // runUntilIdle runs both queued callbacks in the order they were posted.
    EXPECT_EQ(answers, (std::vector<bool>{false, false}));
}

TEST_F(CameraTest, QRCodeInAFrameReachesTheDelegateOnTheMainQueue) {
    startScanner();
    // Non-ASCII characters and URL punctuation check that the decoded string comes back byte for
    // byte.
    const std::string text = "https://m.example.com/m/invite.do?code=扫码&_nid=1";
    ASSERT_TRUE(camera->captureImageFile(qrFile(text)));
    EXPECT_TRUE(recorder->calls.empty()); // never inside the capture call
    runUntilIdle();
    ASSERT_EQ(recorder->calls.size(), 1u);
    // One frame with one code gives one call holding one object.
    ASSERT_EQ(recorder->calls[0].size(), 1u);
    EXPECT_EQ(recorder->calls[0][0].type, kMetadataObjectTypeQRCode);
    EXPECT_EQ(recorder->calls[0][0].stringValue, text);

    // A JPEG picture from the same camera, and a picture with no code in it.
    auto frame = QRCode::make("second", 4, CaptureFrame::Format::RGBA);
    ASSERT_TRUE(frame);
    ASSERT_TRUE(frame->writeJPEG(sandbox() + "/second.jpg", 85));
    ASSERT_TRUE(camera->captureImageFile(sandbox() + "/second.jpg"));
    // A blank frame decodes to no codes and makes no delegate call, so the count below stays at 2.
    camera->captureFrame(CaptureFrame(200, 200));
    runUntilIdle();
    ASSERT_EQ(recorder->calls.size(), 2u);
    EXPECT_EQ(recorder->calls[1][0].stringValue, "second");

    // A missing file is reported by the return value and delivers nothing.
    EXPECT_FALSE(camera->captureImageFile(sandbox() + "/missing.png"));

    // A picture taken on another thread still reaches the delegate on the main thread.
    std::thread([&] { EXPECT_TRUE(camera->captureImageFile(qrFile("threaded", "t.png"))); }).join();
    runUntilIdle();
    ASSERT_EQ(recorder->calls.size(), 3u);
    EXPECT_EQ(recorder->calls[2][0].stringValue, "threaded");
    // Every delivery, including the one captured on the worker thread, ran on the test's own
    // thread.
    for (auto id : recorder->threads) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(CameraTest, RectOfInterestLimitsWhereCodesCount) {
    startScanner();
    auto code = QRCode::make("corner", 2);
    ASSERT_TRUE(code);
    CaptureFrame picture(400, 300);
    // The code sits at the top-left corner of the 400 by 300 picture.
    picture.paste(*code, 0, 0); // top-left corner of the picture
    // Normalized x, y, width and height: the bottom-right quarter, which does not contain the
    // code.
    output->setRectOfInterest({0.5, 0.5, 0.5, 0.5});
    camera->captureFrame(picture);
    runUntilIdle();
    EXPECT_TRUE(recorder->calls.empty());

    output->setRectOfInterest({0, 0, 0.5, 0.5});
    camera->captureFrame(picture);
    runUntilIdle();
    ASSERT_EQ(recorder->calls.size(), 1u);
    // Bounds are normalized to the picture; a code lying in the left half gives x plus width below
    // 0.5.
    const CaptureRect b = recorder->calls[0][0].bounds;
    EXPECT_LT(b.x + b.width, 0.5);
    EXPECT_GT(b.width, 0.0);
}

TEST_F(CameraTest, NothingArrivesUnlessRunningWithADelegate) {
    startScanner();
    const std::string path = qrFile("stop me");

    // Stopped before the main queue ran: the result already on its way is dropped.
    ASSERT_TRUE(camera->captureImageFile(path));
    // Stopping the session drops results already posted but not yet delivered.
    session->stopRunning();
    runUntilIdle();
    EXPECT_TRUE(recorder->calls.empty());

    // Stopped and started again before delivery: that picture belonged to the old run.
    session->startRunning();
    camera->injectMetadataObject("old run");
    session->stopRunning();
    // Restarting before delivery begins a new run; the queued result belongs to the old run and is
    // dropped.
    session->startRunning();
    runUntilIdle();
    EXPECT_TRUE(recorder->calls.empty());

    // Not running at all.
    session->stopRunning();
    // While stopped, a capture still succeeds, but nothing is detected or delivered.
    ASSERT_TRUE(camera->captureImageFile(path));
    runUntilIdle();
    EXPECT_TRUE(recorder->calls.empty());

    // Running again delivers again.
    session->startRunning();
    ASSERT_TRUE(camera->captureImageFile(path));
    runUntilIdle();
    ASSERT_EQ(recorder->calls.size(), 1u);

    // A delegate gone before delivery is not called (held weakly).
    camera->injectMetadataObject("to nobody");
    // Dropping the only strong reference empties the output's weak delegate; the pending delivery
    // must then be skipped without a crash.
    recorder.reset();
    runUntilIdle();

    // A session released with a result pending.
    auto keep = std::make_shared<MetadataRecorder>();
    output->setMetadataObjectsDelegate(keep);
    camera->injectMetadataObject("released");
    // Releasing the fixture's session with a result pending means it is never delivered, even to
    // the new live delegate.
    session.reset();
    runUntilIdle();
    EXPECT_TRUE(keep->calls.empty());
}

TEST_F(CameraTest, InjectedObjectsFollowTheOutputsTypes) {
    startScanner();
    // EAN-13 is not yet among the output's types, so this object is filtered out; the QR one
    // injected without a type gets through.
    camera->injectMetadataObject("6901234567892", kMetadataObjectTypeEAN13Code);
    camera->injectMetadataObject("https://example.org/a?b=c");
    runUntilIdle();
    ASSERT_EQ(recorder->calls.size(), 1u);
    EXPECT_EQ(recorder->calls[0][0].stringValue, "https://example.org/a?b=c");

    // Adding EAN-13 to the wanted types lets the same injection through.
    ASSERT_TRUE(output->setMetadataObjectTypes({kMetadataObjectTypeQRCode, kMetadataObjectTypeEAN13Code}));
    camera->injectMetadataObject("6901234567892", kMetadataObjectTypeEAN13Code);
    runUntilIdle();
    ASSERT_EQ(recorder->calls.size(), 2u);
    EXPECT_EQ(recorder->calls[1][0].type, kMetadataObjectTypeEAN13Code);

    // No types wanted: nothing, not even for a code in a picture.
    ASSERT_TRUE(output->setMetadataObjectTypes({}));
    camera->injectMetadataObject("none");
    ASSERT_TRUE(camera->captureImageFile(qrFile("none either")));
    runUntilIdle();
    EXPECT_EQ(recorder->calls.size(), 2u);

    // A session without the camera as input sees nothing.
    auto lone = CaptureSession::create();
    auto loneOut = CaptureMetadataOutput::create();
    auto loneRec = std::make_shared<MetadataRecorder>();
    ASSERT_TRUE(lone->addOutput(loneOut));
    loneOut->setMetadataObjectsDelegate(loneRec);
    lone->startRunning();
    // The camera is an input only of the fixture's session, so the lone session's delegate gets
    // nothing.
    camera->injectMetadataObject("lonely");
    runUntilIdle();
    EXPECT_TRUE(loneRec->calls.empty());
}

} // namespace
