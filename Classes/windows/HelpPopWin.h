// How to play: four pages of pictures, then a page for every new thing (obstacle, piece, goal)
// the player has met. The confirm button turns the page; on the last page it reads "OK" and
// closes the window. The same window, with only the new things of a level and its own title,
// is the card shown before the first level that holds them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "data/LevelKinds.h"
#include "windows/BaseUI.h"

class HelpPopWin : public BaseUI {
  public:
    static constexpr const char* kLayout = "PopHelp";
    /// The how-to-play pages before the new things' pages.
    static constexpr int kPageCount = 4;
    static const std::vector<std::string>& widgetNames();

    /// The help window: the four pages, then one per kind in metKinds().
    static HelpPopWin* create();
    /// The card of new things: one page per kind, titled "Something New!"; `onClosed` runs once
    /// when the window has gone (however it was closed).
    static HelpPopWin* createIntro(const std::vector<LevelKind>& kinds,
                                   const std::function<void()>& onClosed);
    bool init() override;
    bool init(const std::vector<LevelKind>& kinds, bool intro, const std::function<void()>& onClosed);
    void btBackCallBack() override;

    /// The page shown, from 1.
    int getPage() const { return page_; }
    int getPageCount() const;
    /// The kind the page shows; false on a how-to-play page.
    bool getPageKind(LevelKind& kind) const;
    /// The kinds the player has met: their card was seen, or a level already passed holds them.
    static std::vector<LevelKind> metKinds();

  private:
    void onNext(TouchEventType type);
    void showPage();
    void setCaption(const std::string& image);
    int page_ = 1;
    int fixedPages_ = kPageCount;
    std::vector<LevelKind> kinds_;
    std::function<void()> onClosed_;
    engine::Node* kindNode_ = nullptr;
};
