// Reads a widget tree from our JSON layout files (".ExportJson", docs/layout-format.md).
#pragma once

#include <string>

namespace engine::ui {

class Widget;

class LayoutReader {
  public:
    /// The root widget, auto-released; null (and a log line with the path and the reason) when
    /// the file is missing or not a valid layout. Unknown widget types load as plain panels.
    static Widget* widgetFromJsonFile(const std::string& path);
    static Widget* widgetFromJsonString(const std::string& json, const std::string& pathForLog);
};

} // namespace engine::ui
