// Fonts: a TrueType file read as a label's font, a line of text laid out and rasterised.
#include "../FuzzSupport.h"
#include "engine/Label.h"
#include "engine/Ref.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    const std::string path = fuzz::writeInput("font.ttf", data, size);
    engine::Label::clearFontCache();
    engine::Label::setDefaultFont(path); // no other font to fall back to
    // Wrapped into lines of 60 points.
    engine::Label::createWithTTF("Merry Den 1234 \xc3\xa9!", path, 18, engine::Size(60, 0));
    engine::AutoreleasePool::getInstance().clear();
    return 0;
}
