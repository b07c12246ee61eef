// Images: PNG and JPEG bytes decoded into a texture.
#include "../FuzzSupport.h"
#include "engine/Ref.h"
#include "engine/Texture2D.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    if (engine::Texture2D* t = engine::Texture2D::createWithImageData(data, size, "fuzz.png"))
        t->alphaAt(t->getPixelsWide() - 1, t->getPixelsHigh() - 1);
    engine::AutoreleasePool::getInstance().clear();
    return 0;
}
