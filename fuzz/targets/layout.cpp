// Layout files: a widget tree read from JSON, then looked through by name as screens do.
#include "../FuzzSupport.h"
#include "engine/Ref.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/Widget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    const std::string json(reinterpret_cast<const char*>(data), size);
    if (engine::ui::Widget* root = engine::ui::LayoutReader::widgetFromJsonString(json, "fuzz.ExportJson")) {
        root->retain();
        engine::ui::seekWidgetByName(root, "btBack");
        root->release();
    }
    engine::AutoreleasePool::getInstance().clear();
    return 0;
}
