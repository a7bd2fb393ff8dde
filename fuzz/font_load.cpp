// Fuzzes the font loader with arbitrary bytes through a MemoryReader (the same byte-by-byte reading as from the
// font file), then paints every glyph on a recording device, so that both glyph construction and text drawing
// run over whatever the loader built. Reports go to a silent reporter.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "display/Display.h"
#include "font/StrokeFontWriter.h"
#include "gfx/RecordingDevice.h"
#include "platform/QuitRequest.h"
#include "platform/Reporter.h"
#include "strokes/MemoryReader.h"
#include "surfaces/Brush.h"

namespace {

class SilentReporter final : public platform::Reporter {
public:
    void show(const std::string&, const std::string&) override {}
};

struct Setup {
    Setup() {
        platform::setReporter(&reporter);
        display::Display::attachDriver(std::make_unique<gfx::RecordingDriver>());
        display::initDisplay(gfx::kScreenMode);
        device = static_cast<gfx::RecordingDevice*>(display::Display::getDevice());
        brush = std::make_unique<surfaces::Brush>(*device);
    }
    SilentReporter reporter;
    gfx::RecordingDevice* device = nullptr;
    std::unique_ptr<surfaces::Brush> brush;
    font::StrokeFontWriter writer;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Setup setup;
    if (size > 4096) return 0;  // long fonts only repeat what short ones reach, much slower
    // One writer for every run, its glyphs emptied before each: making a writer (its 500-stroke pool and 1,024
    // glyph strokes of 256 points each) took most of each run's time. A cleared writer reads a font as a new one
    // does (tests/font: ClearedGlyphsReadTheNextFontAsANewWriterDoes).
    font::StrokeFontWriter& writer = setup.writer;
    writer.clearGlyphs();
    strokes::MemoryReader reader(data, static_cast<std::int32_t>(size));
    writer.load(reader);

    // Drawing is linear in the points; fonts that repeat a glyph many times only make it slow.
    int points = 0;
    for (int c = 0x61; c <= 0x80; ++c)
        for (int i = 0; i < font::Glyph::kStrokeCount; ++i)
            points += writer.glyph(static_cast<unsigned char>(c))->stroke(i).points.count();
    if (points > 4000) return 0;

    static char text[0x21 + 1];
    for (int i = 0; i < 0x21; ++i) text[i] = static_cast<char>(0x60 + i);  // '`' (no entry) to 0x80
    writer.drawText(text, *setup.brush, 10.0f, 20.0f, 3.0f, 3.0f);
    writer.drawText(" \xFF ", *setup.brush, 10.0f, 20.0f, 3.0f, 3.0f);
    setup.device->clearCalls();
    platform::clearQuitRequest();
    return 0;
}
