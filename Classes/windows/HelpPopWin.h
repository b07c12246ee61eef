// How to play: four pages of pictures. The confirm button turns the page; on the last page it
// reads "OK" and closes the window.
#pragma once

#include <string>
#include <vector>

#include "windows/BaseUI.h"

class HelpPopWin : public BaseUI {
  public:
    static constexpr const char* kLayout = "PopHelp";
    static constexpr int kPageCount = 4;
    static const std::vector<std::string>& widgetNames();

    static HelpPopWin* create();
    bool init() override;
    int getPage() const { return page_; }

  private:
    void onNext(TouchEventType type);
    void showPage();
    void setCaption(const std::string& image);
    int page_ = 1;
};
